#!/usr/bin/env python3
"""Runs the real qvxkeywords under Xvfb with a window manager (openbox).

Starts it in a temporary working directory with a settings file, closes it
through the window manager, checks the settings file it wrote, and checks that
the next start opens the window at the same outer position and client size
(the frame offset must not creep on X11). Also checks the Motif hints that
leave out the maximise button. Usage: xvfb_smoke_test.py <path to qvxkeywords>
"""

import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import (  # noqa: E402
    Failure, XSession, check, missing_tools, settings_bytes, wait_for)

TITLE = "QVX4179Basic Keyword / Function list"
TITLE_PATTERN = "^QVX4179Basic Keyword / Function list$"
TOOLS = ["Xvfb", "openbox", "xdotool", "wmctrl", "xprop", "xwininfo"]


class Program:
    """One run of qvxkeywords and its window."""

    def __init__(self, binary, workdir, session):
        self.session = session
        self.process = subprocess.Popen([binary], cwd=workdir, env=session.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        code, out = self.tool("xdotool", "search", "--sync", "--onlyvisible", "--name",
                              TITLE_PATTERN, timeout=20)
        check(code == 0 and out.split(), "the window did not appear")
        self.wid = out.split()[0]
        # Wait until the window manager has framed it and it stands still.
        wait_for(lambda: session.frame_extents(self.wid), "the window frame", timeout=15)
        last = [None]

        def settled():
            now = self.geometry()
            stable = now == last[0]
            last[0] = now
            return now if stable else None
        wait_for(settled, "the window to settle", timeout=15)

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


def smoke(binary, session, workdir):
    settings = os.path.join(workdir, "QVXbasic.ini")
    folder = workdir + "/"
    with open(settings, "wb") as f:
        f.write(settings_bytes(folder, 230, 140, 520, 260))

    first = Program(binary, workdir, session)
    try:
        check(first.geometry() == (230, 140, 520, 260),
              f"first start: outer position and client size {first.geometry()}")
        check(first.motif_hints()[:3] == [0x3, 0x2E, 0x3E],
              f"_MOTIF_WM_HINTS {first.motif_hints()} (maximise must be left out)")
        wait_for(lambda: True if first.active() else None, "the window to be active", timeout=5)
        first.close()
    finally:
        first.kill()
    with open(settings, "rb") as f:
        written = f.read()
    check(written == settings_bytes(folder, 230, 140, 520, 260),
          f"a window left alone must store where it opened; file holds {written!r}")

    # Moved and resized through the window manager: the new place is stored
    # and the next start opens there.
    second = Program(binary, workdir, session)
    try:
        check(second.geometry() == (230, 140, 520, 260),
              f"second start: {second.geometry()} instead of the stored place")
        second.tool("wmctrl", "-F", "-r", TITLE, "-e", "0,100,80,600,300")
        wait_for(lambda: True if second.geometry() == (100, 80, 600, 300) else None, "the move",
                 timeout=5)
        second.close()
    finally:
        second.kill()
    with open(settings, "rb") as f:
        written = f.read()
    check(written == settings_bytes(folder, 100, 80, 600, 300),
          f"after the move the file holds {written!r}")

    third = Program(binary, workdir, session)
    try:
        check(third.geometry() == (100, 80, 600, 300),
              f"third start: {third.geometry()} instead of (100, 80, 600, 300)")
        third.close()
    finally:
        third.kill()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    missing = missing_tools(TOOLS)
    if missing:
        print(f"xvfb_smoke_test: missing tools: {' '.join(missing)} (scripts/install-deps installs them)",
              file=sys.stderr)
        return 1

    with tempfile.TemporaryDirectory(prefix="qvx-x11-") as workdir:
        home = os.path.join(workdir, "work")
        os.mkdir(home)
        try:
            with XSession(workdir) as session:
                smoke(binary, session, home)
        except (Failure, subprocess.TimeoutExpired) as error:
            print(f"xvfb_smoke_test: FAILED: {error}", file=sys.stderr)
            return 1
    print("xvfb_smoke_test: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
