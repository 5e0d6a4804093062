#!/usr/bin/env python3
"""End-to-end test of qvxkeywords in a real window.

Runs the real program under its own Xvfb with openbox and drives it only from
outside, as a user would: xdotool clicks and keys, wmctrl closes, xclip reads
the clipboard. A first start without a settings file must ask for the base
folder before "Welcome!"; closing writes the settings file; a second start,
with "HTTP file" pointed at a server on 127.0.0.1 that serves the sample
archive, must reopen where the first left off, and Download, Refresh, Sort,
Export and "?" must give the texts worked out by hand below. A third start
downloads from a slow server: the progress dialog must come up over the main
window and block it, and a real click on its Cancel must end the download as
a failed one.

usage: e2e_test.py --binary QVXKEYWORDS --sample-zip MASTER_ZIP --out DIR
"""
import argparse
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from xsession import (  # noqa: E402
    DEFAULT_URL, Failure, XSession, check, missing_tools, settings_bytes, wait_for)

TITLE = "QVX4179Basic Keyword / Function list"
HELP_TITLE = "QVXBasic help"
PROGRESS_TITLE = "Download"
TEST_SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support",
                           "test_server.py")
CRLF = "\r\n"

# Client positions of the buttons: (x, y, width, height).
BUTTONS = {
    "Config": (5, 5, 65, 20),
    "Download": (70, 5, 65, 20),
    "Refresh": (135, 5, 65, 20),
    "Sort": (200, 5, 65, 20),
    "Export": (265, 5, 65, 20),
    "?": (330, 5, 20, 20),
}
PANE_POINT = (100, 100)

# --- What the sample sources must give ---------------------------------------
# Worked out by hand from sample/ and the scanning rule; the file says how.
with open(os.path.join(HERE, "..", "support", "sample_keywords.json"), encoding="utf-8") as f:
    SAMPLE = json.load(f)
REFRESH_TEXT = CRLF.join(
    line for source in SAMPLE["sources"]
    for line in [f'Reading "{source["file"]}"', f'Scanning for {source["marker"]}']
    + [k["keyword"] for k in source["found"]])
SORT_TEXT = CRLF.join(SAMPLE["sorted"])
EXPORT_TEXT = "".join(line + CRLF for line in SAMPLE["export_lines"])


# --- Plumbing ---------------------------------------------------------------

def check_equal(actual, expected, what):
    if actual != expected:
        note = ""
        if (isinstance(actual, str) and isinstance(expected, str)
                and actual.replace("\r\n", "\n") == expected.replace("\r\n", "\n")):
            note = " (they differ only in their line ends)"
        raise Failure(f"{what}{note}:\n  expected {expected!r}\n  actual   {actual!r}")


class Display(XSession):
    """The shared session with its own home and the framebuffer kept as an
    XWD file, so the test can look at the pixels."""

    def __init__(self, workdir):
        super().__init__(workdir, private_home=True, framebuffer=True)

    def xdo(self, *args):
        return self.run(["xdotool", *args]).stdout.decode()


class ArchiveServer:
    """Serves one file as /master.zip on 127.0.0.1 and notes each request."""

    def __init__(self, zip_path, workdir):
        served = os.path.join(workdir, "served")
        os.mkdir(served)
        shutil.copyfile(zip_path, os.path.join(served, "master.zip"))
        self.requests = []
        requests = self.requests

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                requests.append(self.path)

        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=served))
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/master.zip"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class SlowServer:
    """The shared test server (support/test_server.py), plain HTTP only,
    serving the sample archive in small pieces."""

    def __init__(self, zip_path, workdir):
        files = os.path.join(workdir, "slow-files")
        os.mkdir(files)
        shutil.copyfile(zip_path, os.path.join(files, "master.zip"))
        self.proc = subprocess.Popen(
            [sys.executable, TEST_SERVER, files, os.path.join(workdir, "slow.log"), "-"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        ports = dict(item.split("=") for item in self.proc.stdout.readline().decode().split())
        check("http" in ports, "the test server did not start")
        # About 20 bytes every quarter second: half a minute for the archive.
        self.url = f"http://127.0.0.1:{ports['http']}/slow/master.zip?chunk=20&pause=0.25"

    def close(self):
        self.proc.kill()
        self.proc.wait(timeout=10)
        self.proc.stdout.close()


class App:
    """One run of the program under test."""

    def __init__(self, display, binary, cwd):
        self.display = display
        # What the program prints goes to a file, never to a pipe that could fill up.
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([binary], cwd=cwd, env=display.env,
                                     stdout=self.log, stderr=subprocess.STDOUT)

    def visible_windows(self):
        result = self.display.run(["xdotool", "search", "--onlyvisible", "--pid",
                                   str(self.proc.pid), "--name", "."], check=False)
        return [w for w in result.stdout.decode().split()]

    def name_of(self, wid):
        return self.display.run(["xdotool", "getwindowname", wid], check=False) \
            .stdout.decode().rstrip("\n")

    def window(self, name, timeout=20):
        """Waits for a visible window of this run with exactly that title."""
        def probe():
            check(self.proc.poll() is None, f"the program exited ({self.proc.returncode}) "
                  f"while waiting for the window {name!r}: {self.output()}")
            found = [w for w in self.visible_windows() if self.name_of(w) == name]
            return found[0] if found else None
        return wait_for(probe, f"the window {name!r}", timeout)

    def gone(self, wid, what):
        wait_for(lambda: wid not in self.visible_windows(), f"{what} to close")

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def close(self, what):
        """Closes the main window as a user does; the run must end with status 0."""
        self.display.run(["wmctrl", "-c", TITLE])
        rc = self.proc.wait(timeout=20)
        check(rc == 0, f"{what} ended with status {rc}: {self.output()}")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)
        self.log.close()


def transient_for(display, wid):
    """The window that owns a dialog, as the window manager sees it."""
    out = display.run(["xprop", "-id", wid, "WM_TRANSIENT_FOR"]).stdout.decode()
    return int(out.split("#")[1], 16) if "#" in out else None


def click(display, wid, button):
    x, y, w, h = BUTTONS[button]
    display.xdo("mousemove", "--window", wid, str(x + w // 2), str(y + h // 2), "click", "1")


def clipboard(display):
    result = display.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                         check=False, timeout=10)
    return result.stdout.decode("utf-8", errors="replace") if result.returncode == 0 else None


_sentinel_count = 0


def mark_clipboard(display):
    """Puts a text of our own on the clipboard, so a change shows that the
    program has written it."""
    global _sentinel_count
    _sentinel_count += 1
    sentinel = f"e2e-sentinel-{_sentinel_count}"
    # xclip stays in the background as the selection owner until the program
    # takes the clipboard over (or the display goes).
    subprocess.Popen(["xclip", "-i", "-selection", "clipboard"], env=display.env,
                     stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL).communicate(sentinel.encode(), timeout=10)
    wait_for(lambda: clipboard(display) == sentinel, "the clipboard to take our mark")
    return sentinel


def new_clipboard(display, sentinel, what, timeout=20.0):
    """The clipboard once something has replaced our mark."""
    return wait_for(lambda: (lambda t: t if t not in (None, sentinel) else None)(
        clipboard(display)), what, timeout)


def read_pane(display, wid):
    """Select all in the pane and copy, as a user would. A command that runs
    long enough to bring up its progress dialog keeps the window from taking
    input meanwhile, so the copy is tried again until it comes through."""
    sentinel = mark_clipboard(display)
    deadline = time.monotonic() + 60
    while True:
        display.xdo("mousemove", "--window", wid, *map(str, PANE_POINT), "click", "1")
        display.xdo("key", "--clearmodifiers", "ctrl+a", "ctrl+c")
        try:
            return new_clipboard(display, sentinel, "the pane's text on the clipboard", 5)
        except Failure:
            if time.monotonic() > deadline:
                raise


def message_lines(text):
    """The pane's lines with the program's long messages whole again: the
    window breaks a message at a blank into lines it shows whole, each
    continuation starting with two blanks."""
    lines = []
    for line in text.split("\r\n"):
        if line.startswith("  ") and lines:
            lines[-1] += " " + line[2:]
        else:
            lines.append(line)
    return lines


def pane_has_text(display, wid):
    """Whether the top left of the pane shows anything dark (text)."""
    info = display.run(["xwininfo", "-id", wid]).stdout.decode()
    cx = int(info.split("Absolute upper-left X:")[1].split()[0])
    cy = int(info.split("Absolute upper-left Y:")[1].split()[0])
    fb = display.pixels()
    # Inside the pane's border, the first line or two of text.
    return fb.dark_pixels(cx + 10, cy + 32, cx + 200, cy + 60) > 40


# --- The test ---------------------------------------------------------------

def first_start(display, binary, work, base):
    """No settings file: the chooser comes before "Welcome!", is answered by
    typing, and closing writes the ten entries."""
    app = App(display, binary, work)
    try:
        main = app.window(TITLE)
        chooser = wait_for(lambda: [w for w in app.visible_windows()
                                    if app.name_of(w) not in (TITLE, "")],
                           "the folder chooser")[0]
        check_equal(transient_for(display, chooser), int(main), "owner of the folder chooser")
        # Moved off the main window, the chooser lets us see that the pane
        # is still empty while it is open.
        display.xdo("windowmove", "--sync", chooser, "700", "500")
        # Nothing but the chooser's answer can change the pane now, so an
        # empty pane must come once the uncovered window is drawn again.
        wait_for(lambda: not pane_has_text(display, main),
                 "an empty pane while the folder chooser is still open")
        display.xdo("windowactivate", "--sync", chooser)
        display.xdo("type", "--delay", "20", base)
        display.xdo("key", "Return")
        # The file name completer may take the first Return for itself.
        deadline = time.monotonic() + 20
        while chooser in app.visible_windows():
            check(time.monotonic() < deadline, "the folder chooser did not close")
            time.sleep(0.5)
            if chooser in app.visible_windows():
                display.xdo("key", "Return")
        # The same look at the pixels now sees the text, so the empty pane
        # seen above was no blind spot.
        wait_for(lambda: pane_has_text(display, main), '"Welcome!" to be drawn')
        check_equal(read_pane(display, main), "Welcome!", "pane after the folder chooser")

        check_equal(display.geometry(main), (200, 200, 680, 330),
                    "first start: outer position and client size")
        # Without a file to open, the settings file comes into being at the end.
        check_equal(os.listdir(work), [], "working directory before closing")
        app.close("the first run")
    finally:
        app.stop()
    with open(os.path.join(work, "QVXbasic.ini"), "rb") as f:
        check_equal(f.read(), settings_bytes(base + "/", 200, 200, 680, 330),
                    "settings file after the first run")


def second_start(display, binary, work, base, server, sample_zip, out):
    app = App(display, binary, work)
    try:
        main = app.window(TITLE)
        check_equal(display.geometry(main), (200, 200, 680, 330),
                    "second start: outer position and client size")
        check_equal(read_pane(display, main), "Welcome!", "pane at the second start")

        # Download: fetch, unpack, then the refresh's output in the pane.
        click(display, main, "Download")
        check_equal(read_pane(display, main), REFRESH_TEXT, "pane after Download")
        check("/master.zip" in server.requests,
              f"no request for the archive reached the server: {server.requests}")
        with open(sample_zip, "rb") as a, open(os.path.join(base, "QVXmaster.zip"), "rb") as b:
            check(a.read() == b.read(), "QVXmaster.zip differs from the served archive")
        sources = os.path.join(base, "Basic-master", "QVX4179Basic")
        check(sorted(os.listdir(sources)) == ["Commands.ino",
                                              "Functions_and_var_management.ino",
                                              "QVX4179Basic.ino"],
              f"extracted tree: {os.listdir(sources)}")

        # Typing into the pane runs nothing; Refresh then rebuilds it whole.
        display.xdo("mousemove", "--window", main, *map(str, PANE_POINT), "click", "1")
        display.xdo("key", "--clearmodifiers", "ctrl+End")
        display.xdo("type", "typed")
        check_equal(read_pane(display, main), REFRESH_TEXT + "typed", "pane after typing")
        click(display, main, "Refresh")
        check_equal(read_pane(display, main), REFRESH_TEXT, "pane after Refresh")

        sentinel = mark_clipboard(display)
        click(display, main, "Sort")
        check_equal(new_clipboard(display, sentinel, "Sort's clipboard"), SORT_TEXT,
                    "clipboard after Sort")

        sentinel = mark_clipboard(display)
        click(display, main, "Export")
        check_equal(new_clipboard(display, sentinel, "Export's clipboard"), EXPORT_TEXT,
                    "clipboard after Export")
        wait_for(lambda: pane_has_text(display, main), "the packed text to be drawn")
        ox, oy, w, h = display.geometry(main)
        left, right, top, bottom = display.frame_extents(main)
        display.pixels().write_png(os.path.join(out, "screenshot-export.png"),
                                   ox, oy, ox + left + w + right, oy + top + h + bottom)

        click(display, main, "?")
        box = app.window(HELP_TITLE)
        check_equal(transient_for(display, box), int(main), "owner of the help box")
        # The box is modal: a click on "Refresh" meanwhile must do nothing.
        # The program takes its input in order, so the click is dealt with
        # before the key that closes the box.
        click(display, main, "Refresh")
        display.xdo("windowactivate", "--sync", box)
        display.xdo("key", "Return")
        app.gone(box, "the help box")
        # The box changed nothing: the pane still holds the packed text.
        check_equal(read_pane(display, main), EXPORT_TEXT, "pane after the help box")

        app.close("the second run")
    finally:
        app.stop()
    with open(os.path.join(work, "QVXbasic.ini"), "rb") as f:
        check_equal(f.read(), settings_bytes(base + "/", 200, 200, 680, 330, server.url),
                    "settings file after the second run")


def set_archive_url(work, old_url, new_url):
    """"HTTP file" has no dialog: point it elsewhere in the file."""
    path = os.path.join(work, "QVXbasic.ini")
    with open(path, "rb") as f:
        data = f.read()
    old = f"HTTP file = {old_url}\r\n".encode()
    check(data.count(old) == 1, f"no line {old!r} in the settings file")
    with open(path, "wb") as f:
        f.write(data.replace(old, f"HTTP file = {new_url}\r\n".encode()))


def cancelled_download(display, binary, work, base, slow, out):
    """A slow download: the pane's first lines are drawn while it runs, the
    progress dialog comes up owned by the main window and blocks it, and a
    real click on Cancel ends the download as a failed one."""
    archive = os.path.join(base, "QVXmaster.zip")
    with open(archive, "rb") as f:
        good_archive = f.read()
    app = App(display, binary, work)
    try:
        main = app.window(TITLE)
        sentinel = mark_clipboard(display)
        click(display, main, "Download")
        dialog = app.window(PROGRESS_TITLE)
        check_equal(transient_for(display, dialog), int(main), "owner of the progress dialog")
        # The command runs on, yet its first lines are already on screen.
        wait_for(lambda: pane_has_text(display, main), "the pane's lines during the download")

        dx, dy, dw, dh = display.geometry(dialog)
        left, right, top, bottom = display.frame_extents(dialog)
        # The dialog draws its growing byte count: its text changes.
        def dialog_text():
            fb = display.pixels()
            return bytes(v for y in range(dy + top, dy + top + dh // 2)
                         for x in range(dx + left, dx + left + dw) for v in fb.rgb(x, y))
        first = dialog_text()
        wait_for(lambda: dialog_text() != first, "the progress dialog's text to change",
                 timeout=10, interval=0.3)
        fb = display.pixels()
        check(fb.dark_pixels(dx + left, dy + top, dx + left + dw, dy + top + dh // 2) > 40,
              "the progress dialog shows no text")
        fb.write_png(os.path.join(out, "screenshot-progress.png"), dx, dy,
                     dx + left + dw + right, dy + top + dh + bottom)

        # The main window takes no click meanwhile (Sort leaves the
        # clipboard), nor a close request (the window manager's close is
        # dropped, and the program runs on after the dialog). The program
        # takes its input in order, so both are dealt with before the click on
        # Cancel, and their outcome is looked at once the dialog is gone.
        click(display, main, "Sort")
        display.run(["wmctrl", "-c", TITLE])
        # The window manager passes the close on in its own time; it handles
        # requests in order, so once it has moved the dialog as asked next,
        # the close has gone out to the program ahead of the click below.
        placed = display.geometry(dialog)
        display.run(["wmctrl", "-i", "-r", dialog, "-e", "0,40,40,-1,-1"])
        wait_for(lambda: display.geometry(dialog) != placed, "the dialog's move")

        # Cancel sits at the dialog's bottom right, inside the layout's margin.
        display.xdo("mousemove", "--window", dialog, str(dw - 30), str(dh - 20), "click", "1")
        app.gone(dialog, "the progress dialog")
        check_equal(clipboard(display), sentinel, "clipboard after Sort behind the dialog")
        check_equal(read_pane(display, main),
                    CRLF.join(["Downloading, please wait...", "File download started...",
                               "File download failed!", "The download was cancelled.",
                               "The archive and the sources are as they were."]),
                    "pane after Cancel")
        # The archive of the earlier download is kept as it was, and the
        # cancelled transfer's temporary file is gone.
        with open(archive, "rb") as f:
            check(f.read() == good_archive, "a cancelled download changed the last good archive")
        check_equal(sorted(n for n in os.listdir(base) if n.startswith(".QVXmaster.zip")), [],
                    "files the cancelled download left beside the archive")
        check(os.path.isdir(os.path.join(base, "Basic-master", "QVX4179Basic")),
              "the earlier tree is gone")
        check(app.proc.poll() is None, "the program ended after the download")
        app.close("the third run")
    finally:
        app.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--sample-zip", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    missing = missing_tools(("Xvfb", "openbox", "wmctrl", "xdotool", "xclip", "xwininfo", "xprop"))
    if missing:
        print(f"e2e: {missing[0]} is missing (scripts/install-deps installs it)", file=sys.stderr)
        return 1

    started = time.monotonic()
    tmp = tempfile.mkdtemp(prefix="qvx-e2e-")
    display = server = slow = None
    try:
        work = os.path.join(tmp, "work")
        base = os.path.join(tmp, "base")
        os.mkdir(work)
        os.mkdir(base)
        display = Display(tmp)
        server = ArchiveServer(args.sample_zip, tmp)

        first_start(display, args.binary, work, base)

        set_archive_url(work, DEFAULT_URL, server.url)
        second_start(display, args.binary, work, base, server, args.sample_zip, args.out)

        slow = SlowServer(args.sample_zip, tmp)
        set_archive_url(work, server.url, slow.url)
        cancelled_download(display, args.binary, work, base, slow, args.out)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"e2e: FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if slow:
            slow.close()
        if server:
            server.close()
        if display:
            display.close()
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"e2e: passed in {time.monotonic() - started:.1f} s; screenshots "
          f"{os.path.join(args.out, 'screenshot-export.png')} and "
          f"{os.path.join(args.out, 'screenshot-progress.png')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
