"""Geany 1.38 itself, under its own Xvfb, chooses the filetype of prog.bas
before install, after it and after uninstall, in a home whose
filetype_extensions.conf gives *.bas to FreeBasic as Geany's template does;
after install it also colours lines (the style of each byte, compared with
the word-boundary model) and completes words typed in lower and upper case.
GeanyLua (geany-plugin-lua) opens the file when the plugin loads, writes
what it reads to a file and ends Geany; the test waits for Geany to exit.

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
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "syntax"))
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

# After install: the style of every byte of the file (Geany's assembler
# lexer colours it), then what Geany's completion (Ctrl+Space, from the
# tags file) makes of a word typed in lower or upper case at its end.
STYLES_LUA = """
local out = io.open(os.getenv("QVX_GEANY_OUT"), "w")
local ok, err = pcall(function()
  geany.open(os.getenv("QVX_GEANY_FILE"))
  geany.scintilla("SCI_COLOURISE", 0, -1)
  local styles = {}
  for i = 0, geany.scintilla("SCI_GETLENGTH") - 1 do
    styles[#styles + 1] = tostring(geany.scintilla("SCI_GETSTYLEAT", i))
  end
  out:write(table.concat(styles, ","), "\\n")
  for _, typed in ipairs({"le", "LE", "go"}) do
    geany.text("x = " .. typed)
    geany.caret(geany.scintilla("SCI_GETLENGTH"))
    geany.keycmd("FOCUS_EDITOR")
    geany.keycmd("EDITOR_AUTOCOMPLETE")
    if geany.scintilla("SCI_AUTOCACTIVE") then geany.scintilla("SCI_AUTOCCOMPLETE") end
    out:write(geany.text(), "\\n")
  end
end)
if not ok then out:write("error: " .. tostring(err)) end
out:close()
os.exit(0)
"""

# The lexer's styles (SCE_ASM_*) as the kinds of the word-boundary model.
STYLE_KINDS = {6: "C", 8: "F", 1: "#", 3: "S", 13: "S", 2: "N"}

# Lines for the colours: the keywords of check_install's sources, glued to
# ASCII word characters and to other characters, a string holding a
# keyword, numbers and a comment. LEN$ and "end if" stay uncoloured (install
# says so); "$" is left out of the glued cases, since Geany's words end
# there, and so are numbers such as 1E+5 and 1.2.3, which its lexer reads
# apart from ours.
COLOUR_LINES = [" PRINT print Print PRINTX XPRINT PRINT_1 PRINT.5 (PRINT) PRINT,GOTO ON",
                " ABS abs ABS.1 dht.hum dht.x Xdht.hum x=ABS(dht.hum)",
                " LEN$(1) end if",
                ' PRINT "a PRINT b", 12, 3.5 \' PRINT comment',
                " x = 12 .5 x1 y.2"]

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


def geany_word_character(ch):
    """Geany's assembler lexer: words of ASCII letters, digits, "_" and "."."""
    return ch.isascii() and (ch.isalnum() or ch in "_.")


def check_colours_and_completion(display, work, env, config):
    """Geany's own styles for COLOUR_LINES against the word-boundary model
    with Geany's words and the keywords it colours, and its completion."""
    import syntax_cases  # noqa: E402 (tests/syntax)
    lua = config / "plugins/geanylua/events/init.lua"
    write(lua, STYLES_LUA)
    text = "\n".join(COLOUR_LINES) + "\n"
    program = work / "colours.bas"
    write(program, text)
    out = work / "styles.txt"
    try:
        subprocess.run(["geany", "--new-instance", "--no-session"], timeout=120,
                       env=dict(env, DISPLAY=display.name, QVX_GEANY_OUT=str(out),
                                QVX_GEANY_FILE=str(program)),
                       stdin=subprocess.DEVNULL, capture_output=True)
    except subprocess.TimeoutExpired:
        check(False, "Geany did not end")
    write(lua, INIT_LUA)
    got = out.read_text(encoding="utf-8").split("\n") if out.exists() else ["(nothing written)"]
    if not check(len(got) >= 4 and not got[0].startswith("error"), f"geany styles: {got}"):
        return
    styles = [STYLE_KINDS.get(int(style), ".") for style in got[0].split(",")]
    keywords = {"C": ["PRINT", "GOTO", "ON"], "F": ["ABS", "dht.hum"]}
    at = 0
    for line in COLOUR_LINES:
        want = syntax_cases.reference_colours(line, keywords, False, geany_word_character,
                                              rem_comments=False)
        colours = "".join(styles[at:at + len(line)])
        check(colours == want, f"geany colours {line!r}\n  as {colours}\n want {want}")
        at += len(line) + 1
    check(got[1:4] == ["x = len$", "x = LEN$", "x = goto"],
          f"geany completes le, LE and go to {got[1:4]}")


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
            check("  geany leaves 2 keywords (LEN$, end if) uncoloured: " in install.stdout,
                  f"install does not name what Geany can't colour:\n{install.stdout}")
            got = chosen_filetype(display, work, env, program)
            check(got == "QVXBasic", f"after install, Geany opens prog.bas as {got}")
            check_colours_and_completion(display, work, env, config)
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
