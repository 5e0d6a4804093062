#!/usr/bin/env python3
"""Starts qvxkeywords from an unpacked package the way the desktop menu does:
the command of the desktop entry's Exec line, in some other folder, with a
fresh home folder, on a private X session (Xvfb, openbox). The program must
work in $XDG_CONFIG_HOME/qvxkeywords (by default ~/.config/qvxkeywords),
made on the first start: its settings file lands there, and nothing in the
top of the home folder or in the folder it was started from. The window must
carry the program's icon.

Usage: desktop_entry_test.py ROOT/usr/share/applications/ID.desktop
"""
import os
import stat
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import Failure, check, run_test, settings_bytes, wait_for  # noqa: E402

TITLE = "QVX4179Basic Keyword / Function list"
ENTRY_FOLDER = "/usr/share/applications/"


def exec_command(desktop):
    """The Exec command of the entry, found below the unpacked root."""
    folder, _, name = desktop.rpartition("/")
    check((folder + "/").endswith(ENTRY_FOLDER) and name.endswith(".desktop"),
          f"not an unpacked desktop entry: {desktop}")
    root = folder[: -len(ENTRY_FOLDER) + 1]
    with open(desktop, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f if line.startswith("Exec=")]
    check(len(lines) == 1, f"expected one Exec line, found {lines}")
    command = lines[0][len("Exec="):]
    check(command.startswith("/") and " " not in command,
          f"Exec should name the launcher by its absolute path: {command!r}")
    return root + command


def visible_windows(session, pid):
    result = session.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid),
                          "--name", "."], check=False)
    return result.stdout.decode().split()


def window_name(session, wid):
    return session.run(["xdotool", "getwindowname", wid], check=False).stdout.decode().strip()


def start_from_menu(session, launcher, env, start_dir, log):
    """One run: the first start asks for the base folder (cancelled with
    Escape, as a user may), then the window is closed. Returns the main
    window's _NET_WM_ICON as xprop prints it."""
    process = subprocess.Popen([launcher], cwd=start_dir, env=env, stdout=log,
                               stderr=subprocess.STDOUT)
    try:
        def windows():
            check(process.poll() is None, f"the program ended early ({process.returncode})")
            return {wid: window_name(session, wid) for wid in visible_windows(session, process.pid)}

        def chooser():
            found = [wid for wid, name in windows().items() if name not in ("", TITLE)]
            return found[0] if found else None
        dialog = wait_for(chooser, "the folder chooser of the first start", timeout=30)
        session.run(["xdotool", "windowactivate", "--sync", dialog])
        session.run(["xdotool", "key", "Escape"])
        wait_for(lambda: dialog not in windows(), "the folder chooser to close")
        main = wait_for(lambda: [w for w, n in windows().items() if n == TITLE], "the window")[0]
        icon = session.run(["xprop", "-id", main, "_NET_WM_ICON"], check=False).stdout.decode()
        session.run(["wmctrl", "-F", "-c", TITLE])
        status = process.wait(timeout=20)
        check(status == 0, f"the program ended with status {status}")
        return icon
    finally:
        if process.poll() is None:
            process.kill()
            process.wait(timeout=10)


def test(desktop, session, workdir):
    launcher = exec_command(desktop)
    check(os.access(launcher, os.X_OK), f"the launcher {launcher} is not executable")
    cases = [
        # (what, XDG_CONFIG_HOME ("~/" for the home folder; None: unset),
        #  where the settings belong below the home folder)
        ("default", None, ".config/qvxkeywords"),
        ("XDG_CONFIG_HOME set", "~/conf", "conf/qvxkeywords"),
        ("XDG_CONFIG_HOME relative, so ignored", "conf", ".config/qvxkeywords"),
    ]
    for what, config, expected in cases:
        home = tempfile.mkdtemp(prefix="home-", dir=workdir)
        start_dir = tempfile.mkdtemp(prefix="start-", dir=workdir)
        env = dict(session.env, HOME=home)
        env.pop("XDG_CONFIG_HOME", None)
        if config is not None:
            env["XDG_CONFIG_HOME"] = (os.path.join(home, config[2:]) if config.startswith("~/")
                                      else config)
        with tempfile.TemporaryFile() as log:
            try:
                icon = start_from_menu(session, launcher, env, start_dir, log)
            except Failure as failure:
                log.seek(0)
                raise Failure(f"{what}: {failure}; output: {log.read().decode(errors='replace')}")
        folder = os.path.join(home, expected)
        settings = os.path.join(folder, "QVXbasic.ini")
        check(os.path.isfile(settings), f"{what}: no settings file at {settings}")
        with open(settings, "rb") as f:
            written = f.read()
        check(written == settings_bytes("", 200, 200, 680, 330),
              f"{what}: the settings file holds {written!r}")
        check(stat.S_IMODE(os.stat(folder).st_mode) == 0o700,
              f"{what}: {folder} is open to others")
        top = sorted(name for name in os.listdir(home)
                     if not name.startswith(".") and name != expected.split("/")[0])
        check(top == [], f"{what}: files in the top of the home folder: {top}")
        check(os.listdir(start_dir) == [],
              f"{what}: files in the folder it was started from: {os.listdir(start_dir)}")
        check("Icon (" in icon, f"{what}: the window has no icon: {icon[:200]!r}")


if __name__ == "__main__":
    sys.exit(run_test("desktop_entry", __doc__.strip().splitlines()[-1], test))
