"""Geany 1.38 itself, under its own Xvfb, chooses the filetype of prog.bas
before install, after it and after uninstall, in a home whose
filetype_extensions.conf gives *.bas to FreeBasic as Geany's template does.
GeanyLua (geany-plugin-lua) opens the file when the plugin loads, writes
the filetype's name to a file and ends Geany; the test waits for Geany to
exit.

    python3 check_geany.py QVXKEYWORDS_CLI

Exits 1 with one line per fault, or when Geany, GeanyLua or Xvfb is
missing (scripts/install-deps test brings them)."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from check_install import check, sources, write, FAULTS  # noqa: E402

GEANYLUA = "/usr/lib/x86_64-linux-gnu/geany/geanylua.so"

# Runs when the plugin is loaded, after Geany read its filetypes.
INIT_LUA = """
local out = io.open(os.getenv("QVX_GEANY_OUT"), "w")
local ok, err = pcall(function()
  geany.open(os.getenv("QVX_GEANY_FILE"))
  local info = geany.fileinfo()
  out:write(info and info.type or "none")
end)
if not ok then out:write("error: " .. tostring(err)) end
out:close()
os.exit(0)
"""

USER_EXTENSIONS = "[Extensions]\nFreeBasic=*.bas;*.bi;\nC=*.c;*.h;\n"


class Display:
    """Xvfb on a display it picks itself; its number is the readiness signal."""

    def __enter__(self):
        read, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0",
             "1024x768x24"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            self.server.kill()
            self.server.wait()
            raise RuntimeError("Xvfb gave no display number")
        self.name = ":" + number.decode()
        return self

    def __exit__(self, *exc):
        self.server.terminate()
        self.server.wait(timeout=30)


def chosen_filetype(display, work, env, program):
    out = work / "filetype.txt"
    out.unlink(missing_ok=True)
    run_env = dict(env, DISPLAY=display.name, QVX_GEANY_OUT=str(out),
                   QVX_GEANY_FILE=str(program))
    try:
        subprocess.run(["geany", "--new-instance", "--no-session"], env=run_env, timeout=120,
                       stdin=subprocess.DEVNULL, capture_output=True)
    except subprocess.TimeoutExpired:
        return "(Geany did not end)"
    return out.read_text(encoding="utf-8") if out.exists() else "(nothing written)"


def main():
    if shutil.which("geany") is None or not os.path.exists(GEANYLUA) or \
            shutil.which("Xvfb") is None:
        print("geany, geany-plugin-lua or Xvfb is missing")
        return 1
    cli = pathlib.Path(sys.argv[1]).resolve()
    with tempfile.TemporaryDirectory(prefix="qvx-geany-") as tmp:
        work = pathlib.Path(tmp)
        home = work / "home"
        config = home / ".config/geany"
        sources(work / "base")
        write(config / "filetype_extensions.conf", USER_EXTENSIONS)
        write(config / "geany.conf",
              f"[plugins]\nload_plugins=true\nactive_plugins={GEANYLUA};\n")
        write(config / "plugins/geanylua/events/init.lua", INIT_LUA)
        program = work / "prog.bas"
        write(program, "PRINT LEN$(x)\n")
        runtime = work / "run"
        runtime.mkdir(mode=0o700)
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=str(home), USER="tester", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   XDG_CACHE_HOME=str(work / "cache"), XDG_RUNTIME_DIR=str(runtime),
                   NO_AT_BRIDGE="1")
        cli_env = dict(env)
        with Display() as display:
            got = chosen_filetype(display, work, env, program)
            check(got == "FreeBasic", f"before install, Geany opens prog.bas as {got}")
            install = subprocess.run([str(cli), "--folder", str(work / "base"), "install", "geany"],
                                     env=cli_env, timeout=120, capture_output=True, text=True)
            check(install.returncode == 0, f"install geany: {install.stdout}{install.stderr}")
            check("  geany took over *.bas from Geany's FreeBasic filetype"
                  in install.stdout.splitlines(), f"install does not say so:\n{install.stdout}")
            got = chosen_filetype(display, work, env, program)
            check(got == "QVXBasic", f"after install, Geany opens prog.bas as {got}")
            uninstall = subprocess.run([str(cli), "uninstall", "geany"], env=cli_env, timeout=120,
                                       capture_output=True, text=True)
            check(uninstall.returncode == 0, f"uninstall geany: {uninstall.stdout}")
            check((config / "filetype_extensions.conf").read_text() == USER_EXTENSIONS,
                  "uninstall did not give the user's filetype_extensions.conf back")
            got = chosen_filetype(display, work, env, program)
            check(got == "FreeBasic", f"after uninstall, Geany opens prog.bas as {got}")
    for fault in FAULTS:
        print(fault)
    return 1 if FAULTS else 0


if __name__ == "__main__":
    sys.exit(main())
