#!/usr/bin/env python3
"""The real qvxkeywords under a file size limit (ulimit -f), in a real window.

The limit is set for the program alone and SIGXFSZ keeps its default action
(which would end the process), so only the program's own handling counts:
- Download of an archive larger than the limit fails as an ordinary write
  failure: the program lives on, the pane says "File download failed!", and
  no partial archive is left.
- An archive within the limit whose first entry unpacks beyond it: that entry
  leaves no partial file, and the entries behind it are written.
- The settings file written at exit beyond the limit keeps its old bytes, and
  the program still exits with status 0.

usage: file_size_limit_test.py --binary QVXKEYWORDS
"""
import argparse
import io
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from xsession import Failure, check, missing_tools, settings_bytes, wait_for  # noqa: E402
from e2e_test import (  # noqa: E402
    TITLE, App, ArchiveServer, Display, click, message_lines, read_pane)

LIMIT = 256 * 1024


def limited(limit):
    """What the child runs before the program: the size limit, and SIGXFSZ
    back at its default action whatever the test process does with it."""
    def set_limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
    return set_limit


class LimitedApp(App):
    def __init__(self, display, binary, cwd, limit):
        self.display = display
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([binary], cwd=cwd, env=display.env, stdout=self.log,
                                     stderr=subprocess.STDOUT, preexec_fn=limited(limit))

    def close(self, what):
        self.display.run(["wmctrl", "-F", "-c", TITLE])
        try:
            status = self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure(f"{what}: the program did not end after the close request")
        check(status == 0, f"{what}: exit status {status}: {self.output()}")


def zip_bytes(entries, method):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as archive:
        for name, data in entries:
            archive.writestr(zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0)), data,
                             compress_type=method)
    return out.getvalue()


def served(server, data):
    with open(os.path.join(server.httpd.RequestHandlerClass.keywords["directory"],
                           "master.zip"), "wb") as f:
        f.write(data)


def downloads_under_the_limit(display, binary, work, base, server):
    with open(os.path.join(work, "QVXbasic.ini"), "wb") as f:
        f.write(settings_bytes(base + "/", 200, 200, 680, 330, server.url))
    app = LimitedApp(display, binary, work, LIMIT)
    try:
        main = app.window(TITLE)
        archive = os.path.join(base, "QVXmaster.zip")

        # An archive beyond the limit: incompressible, stored.
        served(server, zip_bytes([("noise.bin", os.urandom(4 * LIMIT))], zipfile.ZIP_STORED))
        click(display, main, "Download")
        wait_for(lambda: server.requests, "the archive's request")
        wait_for(lambda: not os.path.exists(archive), "the partial archive to go")
        # The failure's lines in the pane: the command is over, and the
        # program that answers the copy lived through the write beyond the
        # limit.
        pane = message_lines(read_pane(display, main))
        check(pane[:3] == ["Downloading, please wait...", "File download started...",
                           "File download failed!"], f"the pane shows {pane!r}")
        check(app.proc.poll() is None, f"the program ended ({app.proc.returncode}) at the limit")
        check(not os.path.exists(archive), "a partial archive was left")

        # An archive within the limit whose first entry unpacks beyond it.
        small = zip_bytes([("big.txt", b"\0" * (4 * LIMIT)), ("small.txt", b"written")],
                          zipfile.ZIP_DEFLATED)
        check(len(small) < LIMIT, "the small archive is not small")
        served(server, small)
        click(display, main, "Download")
        # The write beyond the limit stops the unpacking there: nothing of the
        # entry is left, the entry behind it is not written, no refresh
        # follows, and the pane names the entry, then the folder and what to
        # do next.
        pane = message_lines(read_pane(display, main))
        stopped = [n for n, line in enumerate(pane)
                   if line.startswith("unpacking stopped at 'big.txt': ")]
        check(len(stopped) == 1, f"the pane shows {pane!r}")
        check(pane[stopped[0]].endswith("(0 entries written before it)"), f"the pane shows {pane!r}")
        check(pane[stopped[0] + 1] == "Folder: " + base + "/", f"the pane shows {pane!r}")
        check(app.proc.poll() is None, f"the program ended ({app.proc.returncode}) unpacking")
        check(not os.path.exists(os.path.join(base, "big.txt")), "a partial entry was left")
        check(not os.path.exists(os.path.join(base, "small.txt")), "unpacking went on past the stop")
        check([n for n in os.listdir(base) if n.startswith(".")] == [],
              "unpacking left a temporary file")
        with open(archive, "rb") as f:
            check(f.read() == small, "the archive is not what was served")
        app.close("after the downloads")
    finally:
        app.stop()
    with open(os.path.join(work, "QVXbasic.ini"), "rb") as f:
        written = f.read()
    check(written.startswith(b"\xef\xbb\xbf\r\nMainX = "), f"settings not written: {written!r}")


def settings_beyond_the_limit(display, binary, work, base):
    # Entries the program adds at exit make the file grow past the limit.
    old = (b"\xef\xbb\xbf\r\nFolder = " + base.encode() + b"/\r\n; mine\r\n[Mine]\r\nkept = "
           + b"k" * 3000 + b"\r\n")
    path = os.path.join(work, "QVXbasic.ini")
    with open(path, "wb") as f:
        f.write(old)
    app = LimitedApp(display, binary, work, len(old) + 16)
    try:
        app.window(TITLE)
        app.close("settings beyond the limit")
    finally:
        app.stop()
    with open(path, "rb") as f:
        written = f.read()
    check(written == old, f"the settings file was changed: {written[:200]!r}...")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    args = parser.parse_args()
    missing = missing_tools(("Xvfb", "openbox", "wmctrl", "xdotool", "xclip", "xwininfo"))
    if missing:
        print(f"file_size_limit_test: {missing[0]} is missing (scripts/install-deps installs it)",
              file=sys.stderr)
        return 1
    tmp = tempfile.mkdtemp(prefix="qvx-fsize-")
    display = server = None
    try:
        work = os.path.join(tmp, "work")
        base = os.path.join(tmp, "base")
        os.mkdir(work)
        os.mkdir(base)
        display = Display(tmp)
        empty = os.path.join(tmp, "empty.zip")
        open(empty, "wb").close()
        server = ArchiveServer(empty, tmp)
        downloads_under_the_limit(display, args.binary, work, base, server)
        settings_beyond_the_limit(display, args.binary, work, base)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"file_size_limit_test: FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if server:
            server.close()
        if display:
            display.close()
        shutil.rmtree(tmp, ignore_errors=True)
    print("file_size_limit_test: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
