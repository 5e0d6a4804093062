#!/usr/bin/env python3
"""SIGTERM, SIGHUP and SIGINT sent to the real qvxkeywords under Xvfb end it
as a close request does: exit status 0 and the settings file written (the
window's new place, the user's own lines kept). A signal that arrives while a
message box or the first-start folder chooser is open closes it as Cancel
does, and the program then ends the same way.
Usage: quit_signal_test.py <path to qvxkeywords>
"""

import os
import signal
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from xsession import Failure, check, run_test, settings_bytes, wait_for  # noqa: E402
from xvfb_smoke_test import TITLE, Program  # noqa: E402

MINE = b"; my notes\r\n[Mine]\r\nkept = 1\r\n"


def exit_status(program, what):
    try:
        return program.process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what}: the program did not end")


def start(binary, workdir, session):
    with open(os.path.join(workdir, "QVXbasic.ini"), "wb") as f:
        f.write(settings_bytes(workdir + "/", 230, 140, 520, 260) + MINE)
    program = Program(binary, workdir, session)
    # Moved and resized, so that the file shows whether the run's settings
    # were stored.
    program.tool("wmctrl", "-F", "-r", TITLE, "-e", "0,100,80,600,300")
    wait_for(lambda: program.geometry() == (100, 80, 600, 300), "the move", timeout=20)
    return program


def stored(workdir):
    with open(os.path.join(workdir, "QVXbasic.ini"), "rb") as f:
        return f.read()


def expect_stored(workdir, what):
    written = stored(workdir)
    check(written == settings_bytes(workdir + "/", 100, 80, 600, 300) + MINE,
          f"{what}: the settings file holds {written!r}")


def each_signal_ends_like_a_close(binary, session, workdir):
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        what = signal.Signals(number).name
        program = start(binary, workdir, session)
        try:
            program.process.send_signal(number)
            status = exit_status(program, what)
            check(status == 0, f"{what}: exit status {status}")
        finally:
            program.kill()
        expect_stored(workdir, what)


def a_signal_closes_the_help_box_and_ends(binary, session, workdir):
    program = start(binary, workdir, session)
    try:
        # "?" at (330, 5), 20 x 20, in the client area: its box is modal.
        program.tool("xdotool", "mousemove", "--window", program.wid, "340", "15", "click", "1")
        code, out = program.tool("xdotool", "search", "--sync", "--onlyvisible", "--name",
                                 "^QVXBasic help$", timeout=20)
        check(code == 0 and out.split(), "the help box did not open")
        # The box closes as its button would close it, and the program ends
        # as a close request ends it.
        program.process.send_signal(signal.SIGTERM)
        status = exit_status(program, "SIGTERM during the help box")
        check(status == 0, f"exit status {status}")
    finally:
        program.kill()
    expect_stored(workdir, "SIGTERM during the help box")


def a_signal_cancels_the_first_start_chooser(binary, session, workdir):
    # No base folder yet: the chooser opens over the window at the start.
    with open(os.path.join(workdir, "QVXbasic.ini"), "wb") as f:
        f.write(settings_bytes("", 230, 140, 520, 260) + MINE)
    program = Program(binary, workdir, session)
    try:
        def chooser_shown():
            code, out = program.tool("xdotool", "search", "--onlyvisible", "--pid",
                                     str(program.process.pid))
            return code == 0 and len(out.split()) >= 2
        wait_for(chooser_shown, "the folder chooser", timeout=20)
        program.process.send_signal(signal.SIGTERM)
        status = exit_status(program, "SIGTERM during the chooser")
        check(status == 0, f"exit status {status}")
    finally:
        program.kill()
    written = stored(workdir)
    check(written == settings_bytes("", 230, 140, 520, 260) + MINE,
          f"SIGTERM during the chooser: the settings file holds {written!r}")


def signals(binary, session, workdir):
    each_signal_ends_like_a_close(binary, session, workdir)
    a_signal_closes_the_help_box_and_ends(binary, session, workdir)
    a_signal_cancels_the_first_start_chooser(binary, session, workdir)


if __name__ == "__main__":
    sys.exit(run_test("quit_signal_test", __doc__, signals))
