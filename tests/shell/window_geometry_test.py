#!/usr/bin/env python3
"""The real qvxkeywords under Xvfb (1280x1024) and openbox, at the scales of
high-density screens and with a display that dies. The settings file holds
the window's position in device pixels and its client size in logical pixels
(the unit of the buttons and the pane):

- under QT_SCALE_FACTOR 1, 1.25, 1.5 and 2, a stored size larger than the
  screen and a position off it open a window whose frame lies fully on the
  screen, and the file keeps the stored values; an ordinary stored geometry
  (the defaults, and odd numbers no fractional scale divides) opens at its
  position and at its size times the scale, and comes back unchanged over
  start-close cycles; a move and resize by the window manager is stored;
- at 2 on that screen and on a 1024x600 one, the default window and one a
  file written at 100 % left show the whole row of buttons, with the frame on
  the screen;
- when the X server is stopped under a running window, the settings file
  still gets the window's last geometry.
Usage: window_geometry_test.py <path to qvxkeywords>
"""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from xsession import (  # noqa: E402
    Failure, XSession, check, run_test, settings_bytes, wait_for)
from xvfb_smoke_test import TITLE, Program  # noqa: E402

# The smallest client area, in logical pixels, is at least the row of six
# buttons (and three lines of the pane below them).
BUTTONS = (355, 30)


def write_settings(workdir, x, y, w, h):
    with open(os.path.join(workdir, "QVXbasic.ini"), "wb") as f:
        f.write(settings_bytes(workdir + "/", x, y, w, h))


def expect_settings(workdir, x, y, w, h, what):
    with open(os.path.join(workdir, "QVXbasic.ini"), "rb") as f:
        written = f.read()
    check(written == settings_bytes(workdir + "/", x, y, w, h),
          f"{what}: the settings file holds {written!r}")


def stored_geometry(workdir):
    """MainX, MainY, MainW and MainH as the settings file holds them."""
    with open(os.path.join(workdir, "QVXbasic.ini"), "rb") as f:
        text = f.read().decode("utf-8")
    values = dict(line.split(" = ", 1) for line in text.split("\r\n") if " = " in line)
    return tuple(int(values[key]) for key in ("MainX", "MainY", "MainW", "MainH"))


def frame_on_screen(program, what):
    x, y, w, h = program.geometry()
    left, right, top, bottom = program.session.frame_extents(program.wid)
    outer = (x, y, x + left + w + right, y + top + h + bottom)
    screen = program.session.screen
    check(outer[0] >= 0 and outer[1] >= 0 and outer[2] <= screen[0] and outer[3] <= screen[1],
          f"{what}: the frame spans {outer}, beyond the {screen} screen")


def device(value, scale):
    """A length in logical pixels as the X server counts it."""
    return int(float(scale) * value + 0.5)


def buttons_shown(binary, session, workdir, scale):
    """The default window (no settings but the folder) and one that a file
    written at 100 % left: the frame on the screen, the client area at least
    the row of buttons, and the file keeps what it held."""
    what = f"QT_SCALE_FACTOR={scale} on {session.screen}"
    for stored in ((200, 200, 680, 330), (40, 30, 1000, 700), (0, 0, 100, 10)):
        write_settings(workdir, *stored)
        with Program(binary, workdir, session) as program:
            frame_on_screen(program, f"{what}, stored {stored}")
            _, _, w, h = program.geometry()
            check(w >= device(BUTTONS[0], scale) and h >= device(BUTTONS[1], scale),
                  f"{what}, stored {stored}: a client area of {w}x{h} hides buttons")
            program.close()
        expect_settings(workdir, *stored, f"{what}, stored {stored}")


def scaled(session, scale):
    session.env["QT_SCALE_FACTOR"] = scale
    return session


def at_scale(binary, session, workdir, scale):
    scaled(session, scale)
    what = f"QT_SCALE_FACTOR={scale}"
    # Larger than the screen, and far off it.
    for stored in ((5000, 300, 3000, 3000), (-900, 5000, 700, 400)):
        write_settings(workdir, *stored)
        with Program(binary, workdir, session) as program:
            frame_on_screen(program, f"{what}, stored {stored}")
            program.close()
        expect_settings(workdir, *stored, f"{what}, stored {stored}")

    # Odd numbers, which the scale does not divide: no drift over the cycles.
    write_settings(workdir, 101, 53, 481, 331)
    w_device, h_device = device(481, scale), device(331, scale)
    for cycle in range(3):
        with Program(binary, workdir, session) as program:
            x, y, w, h = program.geometry()
            check(abs(x - 101) <= 1 and abs(y - 53) <= 1 and abs(w - w_device) <= 1
                  and abs(h - h_device) <= 1, f"{what}, start {cycle + 1}: {program.geometry()}")
            program.close()
        expect_settings(workdir, 101, 53, 481, 331, f"{what}, start {cycle + 1}")

    # The defaults: a start and close without a move stores what was read.
    write_settings(workdir, 200, 200, 680, 330)
    for cycle in range(2):
        with Program(binary, workdir, session) as program:
            program.close()
        expect_settings(workdir, 200, 200, 680, 330, f"{what}, defaults, start {cycle + 1}")

    # The user's move and resize, in device pixels as the window manager sees
    # them; the size is stored in logical pixels. The numbers are whole at
    # every scale tested, but at a fractional one Qt rounds the frame's
    # margins and the far edges apart, so the window may end a pixel off.
    write_settings(workdir, 101, 53, 481, 331)
    move = (120, 90, 810, 420)
    fractional = not float(scale).is_integer()
    size_slack, place_slack = (1, 2) if fractional else (0, 0)

    def near(got, want, slack):
        return all(abs(a - b) <= slack for a, b in zip(got, want))
    with Program(binary, workdir, session) as program:
        program.tool("wmctrl", "-F", "-r", TITLE, "-e", "0," + ",".join(map(str, move)))
        wait_for(lambda: near(program.geometry(), move, size_slack),
                 f"{what}: the move to {move}", timeout=20)
        program.close()
    stored = stored_geometry(workdir)
    logical = (move[2] / float(scale), move[3] / float(scale))
    check(near(stored[:2], move[:2], place_slack) and near(stored[2:], logical, size_slack),
          f"{what}, after the move to {move}: stored {stored}")
    # Where the user left it is read and stored again unchanged.
    with Program(binary, workdir, session) as program:
        program.close()
    check(stored_geometry(workdir) == stored,
          f"{what}: a start after the move stored {stored_geometry(workdir)}, not {stored}")
    if scale == "2":
        buttons_shown(binary, session, workdir, scale)
    session.env.pop("QT_SCALE_FACTOR", None)


def small_screen(binary, workdir):
    with tempfile.TemporaryDirectory(prefix="qvx-small-screen-") as scratch:
        with XSession(scratch, screen=(1024, 600)) as session:
            buttons_shown(binary, scaled(session, "2"), workdir, "2")


def scales(binary, session, workdir):
    for scale in ("1", "1.25", "1.5", "2"):
        at_scale(binary, session, workdir, scale)
    small_screen(binary, workdir)
    display_dies(binary, session, workdir)


def display_dies(binary, session, workdir):
    write_settings(workdir, 230, 140, 520, 260)
    program = Program(binary, workdir, session)
    try:
        program.tool("wmctrl", "-F", "-r", TITLE, "-e", "0,100,80,600,300")
        wait_for(lambda: program.geometry() == (100, 80, 600, 300), "the move", timeout=20)
        xvfb = session.procs[0]
        xvfb.terminate()
        xvfb.wait(timeout=10)
        try:
            program.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end when its display went away")
    finally:
        program.kill()
    expect_settings(workdir, 100, 80, 600, 300, "after the display died")


if __name__ == "__main__":
    sys.exit(run_test("window_geometry_test", __doc__, scales))
