#!/usr/bin/env python3
"""SIGTERM, SIGHUP and SIGINT sent to the real qvxkeywords under Xvfb end it
as a close request does: exit status 0 and the settings file written (the
window's new place, the user's own lines kept). A signal that arrives while a
command runs (the help box is open) takes effect only when the command ends.
Usage: quit_signal_test.py <path to qvxkeywords>
"""

import fcntl
import os
import signal
import struct
import subprocess
import sys
import termios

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


def signal_taken(pid, number):
    """Whether no thread of the process has the signal pending any more: it
    was delivered, so its handler has run or is running."""
    bit = 1 << (number - 1)
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    key, _, value = line.partition(":")
                    if key in ("SigPnd", "ShdPnd") and int(value, 16) & bit:
                        return False
    except FileNotFoundError:
        pass  # the process or a thread ended meanwhile
    return True


def signal_pipe(pid):
    """The read end of the pipe through which the program's signal handler
    wakes its event loop: the one pipe both of whose ends it holds."""
    ends = {}
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except FileNotFoundError:
            continue
        if target.startswith("pipe:"):
            ends.setdefault(target, []).append(fd)
    pipes = [fds for fds in ends.values() if len(fds) == 2]
    check(len(pipes) == 1, f"no single signal pipe among {ends}")
    read_end = [fd for fd in pipes[0] if _flags(pid, fd) & os.O_ACCMODE == os.O_RDONLY]
    check(len(read_end) == 1, "the signal pipe has no read end")
    return os.open(f"/proc/{pid}/fd/{read_end[0]}", os.O_RDONLY | os.O_NONBLOCK)


def _flags(pid, fd):
    with open(f"/proc/{pid}/fdinfo/{fd}") as f:
        for line in f:
            if line.startswith("flags:"):
                return int(line.split()[1], 8)
    return 0


def bytes_waiting(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def main_thread_waits(pid):
    """Whether the program's main thread sleeps (in its event loop's wait)."""
    with open(f"/proc/{pid}/task/{pid}/stat") as f:
        return f.read().rpartition(")")[2].split()[0] == "S"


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


def a_signal_waits_for_the_running_command(binary, session, workdir):
    program = start(binary, workdir, session)
    try:
        # "?" at (330, 5), 20 x 20, in the client area: its box is modal and
        # the command runs until it is closed.
        program.tool("xdotool", "mousemove", "--window", program.wid, "340", "15", "click", "1")
        code, out = program.tool("xdotool", "search", "--sync", "--onlyvisible", "--name",
                                 "^QVXBasic help$", timeout=20)
        check(code == 0 and out.split(), "the help box did not open")
        box = out.split()[0]
        before = stored(workdir)
        pid = program.process.pid
        pipe = signal_pipe(pid)
        try:
            program.process.send_signal(signal.SIGTERM)
            # The program has taken the signal once it is no longer pending,
            # its handler's byte has been read from the pipe, and the event
            # loop waits again (with what the signal set off done).
            wait_for(lambda: program.process.poll() is not None or (
                signal_taken(pid, signal.SIGTERM) and bytes_waiting(pipe) == 0
                and main_thread_waits(pid)), "the program to take SIGTERM")
        finally:
            os.close(pipe)
        check(program.process.poll() is None, "SIGTERM ended the program during a command")
        code, _ = program.tool("xwininfo", "-id", box)
        check(code == 0, "SIGTERM closed the help box")
        check(stored(workdir) == before, "the settings were written while the command ran")
        # Closing the box ends the command; the signal then takes effect.
        program.tool("xdotool", "key", "--window", box, "Return")
        status = exit_status(program, "SIGTERM after the help box")
        check(status == 0, f"exit status {status}")
    finally:
        program.kill()
    expect_stored(workdir, "SIGTERM during a command")


def signals(binary, session, workdir):
    each_signal_ends_like_a_close(binary, session, workdir)
    a_signal_waits_for_the_running_command(binary, session, workdir)


if __name__ == "__main__":
    sys.exit(run_test("quit_signal_test", __doc__, signals))
