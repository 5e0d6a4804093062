#!/usr/bin/env python3
"""Runs the real qvxkeywords under Xvfb with a window manager (openbox).

Starts it in a temporary working directory with a settings file, closes it
through the window manager, checks the settings file it wrote, and checks that
the next start opens the window at the same outer position and client size
(the frame offset must not creep on X11). Also checks the Motif hints that
leave out the maximise button, a second window started beside the first
(offset from it, its title telling it apart), and the desktop's keys (F1,
Alt+letter, Ctrl+Q). Usage: xvfb_smoke_test.py <path to qvxkeywords>
"""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import Failure, check, run_test, settings_bytes, wait_for  # noqa: E402

TITLE = "QVX4179Basic Keyword / Function list"
TITLE_PATTERN = "^QVX4179Basic Keyword / Function list$"
SECOND_TITLE = TITLE + " (second window, settings not saved)"


class Program:
    """One run of qvxkeywords and its window."""

    def __init__(self, binary, workdir, session):
        self.session = session
        self.process = subprocess.Popen([binary], cwd=workdir, env=session.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            self._wait_for_window()
        except BaseException:
            self.kill()
            raise

    def _wait_for_window(self):
        code, out = self.tool("xdotool", "search", "--sync", "--onlyvisible", "--name",
                              TITLE_PATTERN, timeout=20)
        check(code == 0 and out.split(), "the window did not appear")
        self.wid = out.split()[0]
        # Wait until the window manager has framed it and it stands still.
        wait_for(lambda: self.session.frame_extents(self.wid), "the window frame", timeout=15)
        last = [None]

        def settled():
            now = self.geometry()
            stable = now == last[0]
            last[0] = now
            return now if stable else None
        wait_for(settled, "the window to settle", timeout=15)

    # Used in a with block, the program is killed at its end unless it ended.
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False

    def tool(self, *args, timeout=10):
        """Status and output of a program on the display; any status is fine here."""
        result = self.session.run(list(args), check=False, timeout=timeout)
        return result.returncode, result.stdout.decode()

    def geometry(self):
        return self.session.geometry(self.wid)

    def motif_hints(self):
        _, out = self.tool("xprop", "-id", self.wid, "_MOTIF_WM_HINTS")
        return [int(n, 16) for n in re.findall(r"0x[0-9a-fA-F]+", out)]

    def active(self):
        code, out = self.tool("xdotool", "getactivewindow")
        return code == 0 and out.strip() == self.wid

    def close(self):
        code, _ = self.tool("wmctrl", "-F", "-c", TITLE)
        check(code == 0, "wmctrl could not close the window")
        try:
            status = self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after the close request")
        check(status == 0, f"exit status {status}: {self.process.stderr.read().decode()}")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def expect_stored(settings, expected, what):
    with open(settings, "rb") as f:
        written = f.read()
    check(written == expected, f"{what}; the file holds {written!r}")


def desktop_keys(program):
    """F1 and Alt+H open the help, Alt+C the folder chooser (Config), and
    Ctrl+Q ends the program as the close box does."""
    def windows():
        code, out = program.tool("xdotool", "search", "--onlyvisible", "--pid",
                                 str(program.process.pid))
        return out.split() if code == 0 else []

    for key in ("F1", "alt+h"):
        program.tool("xdotool", "key", "--window", program.wid, key)
        code, out = program.tool("xdotool", "search", "--sync", "--onlyvisible", "--name",
                                 "^QVXBasic help$", timeout=20)
        check(code == 0 and out.split(), f"{key} did not open the help")
        program.tool("wmctrl", "-F", "-c", "QVXBasic help")
        wait_for(lambda: len(windows()) == 1, f"the help box to close after {key}")
    program.tool("xdotool", "key", "--window", program.wid, "alt+c")
    chooser = wait_for(lambda: [w for w in windows() if w != program.wid], "Alt+C's chooser")
    program.tool("wmctrl", "-i", "-c", chooser[0])
    wait_for(lambda: len(windows()) == 1, "the chooser to close")
    program.tool("xdotool", "key", "--window", program.wid, "ctrl+q")
    try:
        status = program.process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        raise Failure("Ctrl+Q did not end the program")
    check(status == 0, f"exit status {status} after Ctrl+Q")


def second_window(binary, workdir, first):
    """A second window on the same settings file opens down and right of the
    first, under a title of its own, and ends without writing the file."""
    process = subprocess.Popen([binary], cwd=workdir, env=first.session.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        code, out = first.tool("xdotool", "search", "--sync", "--onlyvisible", "--name",
                               re.escape(SECOND_TITLE) + "$", timeout=20)
        check(code == 0 and out.split(), "the second window did not appear")
        wid = out.split()[0]
        wait_for(lambda: first.session.frame_extents(wid), "the second window's frame")
        x, y, w, h = first.geometry()
        expected = (x + 40, y + 40, w, h)
        wait_for(lambda: first.session.geometry(wid) == expected,
                 f"the second window at {expected}, not on top of the first", timeout=10)
        first.tool("wmctrl", "-i", "-c", wid)
        check(process.wait(timeout=15) == 0, "the second window did not end cleanly")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def smoke(binary, session, workdir):
    settings = os.path.join(workdir, "QVXbasic.ini")
    folder = workdir + "/"
    with open(settings, "wb") as f:
        f.write(settings_bytes(folder, 230, 140, 520, 260))

    with Program(binary, workdir, session) as first:
        check(first.geometry() == (230, 140, 520, 260),
              f"first start: outer position and client size {first.geometry()}")
        check(first.motif_hints()[:3] == [0x3, 0x2E, 0x3E],
              f"_MOTIF_WM_HINTS {first.motif_hints()} (maximise must be left out)")
        wait_for(lambda: True if first.active() else None, "the window to be active", timeout=5)
        first.close()
    expect_stored(settings, settings_bytes(folder, 230, 140, 520, 260),
                  "a window left alone must store where it opened")

    # Moved and resized through the window manager: the new place is stored
    # and the next start opens there.
    with Program(binary, workdir, session) as second:
        check(second.geometry() == (230, 140, 520, 260),
              f"second start: {second.geometry()} instead of the stored place")
        second.tool("wmctrl", "-F", "-r", TITLE, "-e", "0,100,80,600,300")
        wait_for(lambda: True if second.geometry() == (100, 80, 600, 300) else None, "the move",
                 timeout=5)
        second.close()
    expect_stored(settings, settings_bytes(folder, 100, 80, 600, 300), "after the move")

    with Program(binary, workdir, session) as third:
        check(third.geometry() == (100, 80, 600, 300),
              f"third start: {third.geometry()} instead of (100, 80, 600, 300)")
        second_window(binary, workdir, third)
        desktop_keys(third)


if __name__ == "__main__":
    sys.exit(run_test("xvfb_smoke_test", __doc__, smoke))
