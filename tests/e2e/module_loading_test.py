#!/usr/bin/env python3
"""The installed programs find their module beside them, whatever the install
prefix, link none of the libraries it holds (libcurl, libarchive)
themselves, and report a module that is missing, cut short, of another
interface version or with an empty entry in its table as one failure line instead of crashing: the command
line with exit status 1, the window in its pane, going on and saving its
settings at the end.

Usage: module_loading_test.py --build BUILD_DIR --sample-zip ZIP --module-dir DIR
                              --wrong-version-module MODULE --null-entry-module MODULE
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from xsession import Failure, missing_tools, wait_for  # noqa: E402
from e2e_test import TITLE, App, Display, click, message_lines, read_pane  # noqa: E402


def run(argv, cwd, env):
    return subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=120)


def needed(binary):
    out = subprocess.run(["readelf", "-d", binary], check=True, stdout=subprocess.PIPE,
                         text=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line]


def run_path(binary):
    out = subprocess.run(["readelf", "-d", binary], check=True, stdout=subprocess.PIPE,
                         text=True).stdout
    return " ".join(line.split("[", 1)[1].rstrip("]") for line in out.splitlines()
                    if "(RUNPATH)" in line or "(RPATH)" in line)


def segments_end(elf):
    """Where the last loaded segment of a 64-bit little-endian ELF file ends:
    the debug data behind it is never mapped, so a file cut only there
    still loads."""
    phoff, = struct.unpack_from("<Q", elf, 0x20)
    count, = struct.unpack_from("<H", elf, 0x38)
    end = 0
    for i in range(count):
        kind, = struct.unpack_from("<I", elf, phoff + 56 * i)
        offset, = struct.unpack_from("<Q", elf, phoff + 56 * i + 8)
        size, = struct.unpack_from("<Q", elf, phoff + 56 * i + 32)
        if kind == 1:  # PT_LOAD
            end = max(end, offset + size)
    return end


def check_without_module(cli, kind, sources, vsix, sample_zip, tmp, env, expect):
    base = os.path.join(tmp, "base") + "/"
    shutil.rmtree(base, ignore_errors=True)
    os.makedirs(base)
    cases = [
        ("download",
         [cli, "--folder", base, "--url", "http://127.0.0.1:9/x.zip", "-q", "download"], 1),
        ("diff", [cli, "diff", sample_zip, sample_zip], 2),
        ("vsix", [cli, "--folder", sources, "-q", "syntax", "vscode", "-o", vsix + "2"], 1),
    ]
    for name, argv, status in cases:
        result = run(argv, tmp, env)
        what = "%s with the module %s" % (name, kind)
        expect(result.returncode == status,
               "%s: status %d, want %d: %r" % (what, result.returncode, status, result.stderr))
        expect("cannot load libqvxkeywords-io.so: " in result.stderr
               and result.stderr.count("\n") == 1 and result.stdout == "",
               "%s: one line naming the module: %r %r" % (what, result.stdout, result.stderr))
    expect(os.listdir(base) == [], "nothing written into the base folder with the module %s: %s"
           % (kind, os.listdir(base)))

    # Install goes on past the step that needs the module (the VS Code
    # package), as past any file it can't make, and ends with status 1.
    home = os.path.join(tmp, "home")
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(os.path.join(home, ".vscode"))
    install_env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    installed = run([cli, "--folder", sources, "-q", "install", "vscode", "sublime"], tmp,
                    install_env)
    lines = installed.stdout.splitlines()
    expect(installed.returncode == 1, "install with the module %s: status %d %r"
           % (kind, installed.returncode, installed.stdout + installed.stderr))
    expect(any(line.startswith("vscode: ") and "cannot load libqvxkeywords-io.so: " in line
               for line in lines),
           "install names the module for the VS Code package (%s): %r" % (kind, lines))
    sublime_user = os.path.join(home, ".config", "sublime-text", "Packages", "User")
    expect(os.path.exists(os.path.join(sublime_user, "qvxbasic.sublime-syntax")),
           "install goes on with Sublime Text (the module %s)" % kind)


def check_window(binary, tmp, expect):
    """Download in the window with a module cut short: the pane says why, the
    window goes on, and closing it still writes the settings."""
    missing = missing_tools(("Xvfb", "openbox", "wmctrl", "xdotool", "xclip", "xwininfo"))
    if missing:
        expect(False, "%s is missing (scripts/install-deps installs it)" % missing[0])
        return
    work = os.path.join(tmp, "window")
    base = os.path.join(work, "base")
    os.makedirs(base)
    display = Display(work)
    try:
        with open(os.path.join(work, "QVXbasic.ini"), "wb") as f:
            f.write(b"\xef\xbb\xbf\r\nFolder = " + base.encode() +
                    b"/\r\nHTTP file = http://127.0.0.1:9/x.zip\r\n")
        app = App(display, binary, work)
        try:
            main = app.window(TITLE)
            click(display, main, "Download")
            pane = message_lines(read_pane(display, main))
            expect(pane[:3] == ["Downloading, please wait...", "File download started...",
                                "File download failed!"]
                   and len(pane) == 5 and pane[3].startswith("cannot load libqvxkeywords-io.so: ")
                   and pane[4] == "Install the program again to bring it back.",
                   "the window's pane with the module cut short: %r" % pane)
            expect(app.proc.poll() is None, "the window ended (%s)" % app.proc.returncode)
            app.close("the window after the failed download")
        finally:
            app.stop()
        with open(os.path.join(work, "QVXbasic.ini"), "rb") as f:
            written = f.read()
        expect(b"MainX = " in written, "the window saved its settings: %r" % written[:100])
        expect(os.listdir(base) == [], "the window wrote into the base folder: %s"
               % os.listdir(base))
    except Failure as failure:
        expect(False, "the window: %s" % failure)
    finally:
        display.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--sample-zip", required=True)
    parser.add_argument("--module-dir", required=True,
                        help="the module's folder relative to the installed programs")
    parser.add_argument("--wrong-version-module", required=True,
                        help="a module whose table has another interface version")
    parser.add_argument("--null-entry-module", required=True,
                        help="a module of this version whose table has an empty entry")
    args = parser.parse_args()
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    # An empty entry in a run path would mean the working folder.
    for name in ("qvxkeywords-cli", "qvxkeywords"):
        path = run_path(os.path.join(args.build, name))
        expect(path and "" not in path.split(":"), "%s in the build tree: run path %r"
               % (name, path))

    with tempfile.TemporaryDirectory() as tmp:
        prefix = os.path.join(tmp, "prefix")
        # Installing relinks the programs with their install run path first.
        subprocess.run(["cmake", "--build", args.build, "--target", "preinstall"], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--install", args.build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, HOME=tmp, XDG_CONFIG_HOME=os.path.join(tmp, "config"),
                   XDG_DATA_HOME=os.path.join(tmp, "data"), LD_LIBRARY_PATH="")
        cli = os.path.join(prefix, "bin", "qvxkeywords-cli")
        for program in (cli, os.path.join(prefix, "bin", "qvxkeywords")):
            for library in needed(program):
                expect(not library.startswith(("libcurl", "libarchive")),
                       "%s needs %s" % (program, library))
        for program in (cli, os.path.join(prefix, "bin", "qvxkeywords")):
            expect(run_path(program) == "$ORIGIN/" + args.module_dir,
                   "%s run path %r" % (program, run_path(program)))
        modules = [os.path.join(root, name) for root, _, names in os.walk(prefix)
                   for name in names if name == "libqvxkeywords-io.so"]
        expect(len(modules) == 1, "one module installed: %s" % modules)

        # With the module in place: two archives read through it, a .vsix
        # written through it.
        same = run([cli, "diff", args.sample_zip, args.sample_zip], tmp, env)
        expect(same.returncode == 0 and same.stdout == "",
               "diff of the sample with itself: %d %r" % (same.returncode, same.stderr))
        sources = os.path.join(tmp, "sources") + "/"
        with zipfile.ZipFile(args.sample_zip) as sample:
            sample.extractall(sources)
        vsix = os.path.join(tmp, "out.vsix")
        made = run([cli, "--folder", sources, "-q", "syntax", "vscode", "-o", vsix], tmp, env)
        expect(made.returncode == 0 and zipfile.is_zipfile(vsix),
               "vsix written: %d %r" % (made.returncode, made.stderr))
        # yaml-cpp and toml++ are the programs' own again: the Sublime Text
        # syntax needs no module.
        module = modules[0]
        with open(module, "rb") as f:
            module_bytes = f.read()
        os.remove(module)
        sublime = run([cli, "--folder", sources, "-q", "syntax", "sublime"], tmp, env)
        expect(sublime.returncode == 0 and sublime.stdout.startswith("%YAML 1.2\n---\n"),
               "sublime syntax written without the module: %d %r"
               % (sublime.returncode, sublime.stderr))

        # A module that is missing, cut short (its segments past the end of
        # the file, which the loader would map and fault on), of another
        # interface version or with an empty entry in its table: each use
        # fails with one line naming the module, and nothing crashes.
        with open(args.wrong_version_module, "rb") as f:
            wrong_bytes = f.read()
        with open(args.null_entry_module, "rb") as f:
            null_entry_bytes = f.read()
        modules_tried = [
            ("missing", None),
            ("cut short", module_bytes[:segments_end(module_bytes) // 2]),
            ("cut inside its last segment", module_bytes[:segments_end(module_bytes) - 100]),
            ("cut inside its ELF header", module_bytes[:40]),
            ("another interface version", wrong_bytes),
            ("with an empty entry in its table", null_entry_bytes),
        ]
        for kind, data in modules_tried:
            if data is not None:
                with open(module, "wb") as f:
                    f.write(data)
            elif os.path.exists(module):
                os.remove(module)
            check_without_module(cli, kind, sources, vsix, args.sample_zip, tmp, env, expect)
        with open(module, "wb") as f:
            f.write(module_bytes[:segments_end(module_bytes) - 100])
        check_window(os.path.join(prefix, "bin", "qvxkeywords"), tmp, expect)

    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
