"""qvxkeywords-cli install and uninstall into a throwaway home that holds
foreign files, checked in the real editors: Vim and Neovim (filetype, syntax
group, omni-completion and CTRL-N), GtkSourceView 4 and 5 (the language
guessed for prog.bas), KSyntaxHighlighting (the definition chosen for
prog.bas), bat/syntect (the syntax chosen by extension, its colours), VS
Code's vsce and vscode-textmate (the .vsix), GLib's key-file parser (Geany's
files, as Geany reads them) and Notepad++'s rules for its completion file.
Uninstall must leave the home as it was.

    python3 check_install.py QVXKEYWORDS_CLI NODE_DIR

Exits 1 with one line per fault."""
import base64
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

FAULTS = []

COMMANDS = ["PRINT", "GOTO", "end if", "ON"]
FUNCTIONS = ["LEN$", "dht.hum", "ABS"]
VERSION = "QVX test 1.0"
PROGRAM = "PRINT LEN$(x)\nLEN\nx = dht.hu\nle\n"


def check(condition, what):
    if not condition:
        FAULTS.append(what)
    return condition


def write(path, text):
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def sources(base):
    """A base folder whose three sources hold the keywords above."""
    sub = base / "Basic-master" / "QVX4179Basic"
    write(sub / "QVX4179Basic.ino", f'BasicVersion = "{VERSION}";\n')
    write(sub / "Commands.ino", "".join(f'if (Param0 == "{c}") {{}}\n' for c in COMMANDS))
    write(sub / "Functions_and_var_management.ino",
          "".join(f'if (FunctionName == "{f}") {{}}\n' for f in FUNCTIONS))


def snapshot(root):
    """Every folder, file and link below root with its content."""
    out = {}
    for path in sorted(pathlib.Path(root).rglob("*")):
        name = str(path.relative_to(root))
        if path.is_symlink():
            out[name + "@"] = os.readlink(path)
        elif path.is_dir():
            out[name + "/"] = ""
        else:
            out[name] = path.read_bytes()
    return out


VIM_SCRIPT = r"""
let s:out = {}
let s:out.filetype = &filetype
let s:out.print = synIDattr(synID(1, 1, 1), 'name')
let s:out.len = synIDattr(synID(1, 7, 1), 'name')
call cursor(3, 11)
let s:out.start = QvxbasicComplete(1, '')
let s:out.omni_dot = map(QvxbasicComplete(0, 'dht.hu'), 'v:val.word')
let s:out.omni_len = map(QvxbasicComplete(0, 'len'), 'v:val.word')
call feedkeys("2GA\<C-N>\<Esc>", 'xt')
call feedkeys("3GA\<C-N>\<Esc>", 'xt')
call feedkeys("4GA\<C-N>\<Esc>", 'xt')
let s:out.ctrl_n = [getline(2), getline(3), getline(4)]
let s:out.ignorecase = &ignorecase
call writefile([json_encode(s:out)], $QVX_OUT)
qall!
"""


def check_vim(work, env, name="prog.bas"):
    script = work / "check.vim"
    write(script, VIM_SCRIPT)
    program = work / name
    runs = {
        "vim": ["vim", "-N", "-es", "-u", "NONE", "-i", "NONE", "-c", "filetype plugin on",
                "-c", "syntax on", "-c", f"edit {program}", "-S", str(script)],
        # Neovim turns filetype plugins and syntax on by itself.
        "nvim": ["nvim", "--headless", "-n", "-i", "NONE", str(program), "-S", str(script)],
    }
    # Neovim keeps its log and state in the XDG folders: those of the test.
    own = {f"XDG_{kind}_HOME": str(work / f"nvim-{kind.lower()}") for kind in ("DATA", "STATE", "CACHE")}
    for editor, command in runs.items():
        name = f"{editor} ({program.name})"
        out = work / f"{name}-{program.suffix[1:]}.json"
        subprocess.run(command, env=dict(env, QVX_OUT=str(out), **own), check=True, timeout=120,
                       stdin=subprocess.DEVNULL, capture_output=True)
        got = json.loads(out.read_text(encoding="utf-8"))
        check(got["filetype"] == "qvxbasic", f"{name}: filetype of prog.bas is {got['filetype']}")
        check(got["print"] == "qvxbasicCommand", f"{name}: PRINT is {got['print']}")
        check(got["len"] == "qvxbasicFunction", f"{name}: LEN$ is {got['len']}")
        check(got["start"] == 4, f"{name}: omni-completion starts at {got['start']}")
        check(got["omni_dot"] == ["dht.hum"], f"{name}: omni for dht.hu gives {got['omni_dot']}")
        check(got["omni_len"] == ["LEN$"], f"{name}: omni for len gives {got['omni_len']}")
        # "le" completes in the case typed; 'ignorecase' is back as it was.
        check(got["ctrl_n"] == ["LEN$", "x = dht.hum", "len$"],
              f"{name}: CTRL-N gives {got['ctrl_n']}")
        check(got["ignorecase"] == 0, f"{name}: 'ignorecase' left on after insert mode")


GTKSOURCEVIEW = """
import sys, gi
gi.require_version("GtkSource", sys.argv[1])
from gi.repository import GtkSource
language = GtkSource.LanguageManager.get_default().guess_language(sys.argv[2], None)
print(language.get_id() if language else "none")
"""


def check_gtksourceview(env, name="prog.bas"):
    for version in ("4", "5"):
        result = subprocess.run(["/usr/bin/python3", "-c", GTKSOURCEVIEW, version, name], env=env,
                                check=True, timeout=120, capture_output=True, text=True)
        language = result.stdout.strip()
        check(language == "qvxbasic", f"GtkSourceView {version} guesses {language} for {name}")


def check_kate(work, env, name="prog.bas"):
    result = subprocess.run(["kate-syntax-highlighter", "-f", "html", str(work / name)],
                            env=dict(env, QT_QPA_PLATFORM="offscreen"), check=True, timeout=120,
                            capture_output=True, text=True)
    check("Definition (QVX Basic)" in result.stdout,
          f"KSyntaxHighlighting does not choose QVX Basic for {name}")


BAT_THEME = """<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>name</key><string>QVX Check</string><key>settings</key><array>
<dict><key>settings</key><dict><key>foreground</key><string>#000000</string></dict></dict>
<dict><key>scope</key><string>keyword</string><key>settings</key><dict>
<key>foreground</key><string>#FF0000</string></dict></dict>
<dict><key>scope</key><string>support.function</string><key>settings</key><dict>
<key>foreground</key><string>#00FF00</string></dict></dict>
</array></dict></plist>
"""


def check_bat(work, home, env, names=("prog.bas",)):
    """bat's own syntaxes and the installed one: each program must go to ours."""
    bat = shutil.which("batcat") or shutil.which("bat")
    source, cache = work / "bat-source", work / "bat-cache"
    shutil.rmtree(source, ignore_errors=True)
    shutil.rmtree(cache, ignore_errors=True)
    (source / "syntaxes").mkdir(parents=True)
    shutil.copy(home / ".config/sublime-text/Packages/User/qvxbasic.sublime-syntax",
                source / "syntaxes")
    write(source / "themes" / "check.tmTheme", BAT_THEME)
    bat_env = dict(env, BAT_CACHE_PATH=str(cache), BAT_CONFIG_DIR=str(work / "bat-config"),
                   COLORTERM="truecolor")
    subprocess.run([bat, "cache", "--build", "--source", str(source), "--target", str(cache)],
                   env=bat_env, check=True, timeout=300, capture_output=True)
    for name in names:
        result = subprocess.run([bat, "--no-config", "--theme", "check", "--color", "always",
                                 "--decorations", "never", "--paging", "never", "--wrap", "never",
                                 str(work / name)],
                                env=bat_env, check=True, timeout=120, capture_output=True, text=True)
        first = result.stdout.split("\n")[0]
        check("\x1b[38;2;255;0;0mPRINT" in first, f"bat: PRINT in {name} is not a keyword: {first!r}")
        check("\x1b[38;2;0;255;0mLEN$" in first, f"bat: LEN$ in {name} is not a function: {first!r}")


def check_vscode(work, home, env, node_dir, code_log):
    vsix = home / ".local/share/qvxkeywords/qvxbasic.vsix"
    expected = work / "vsix-expected.json"
    expected.write_text(json.dumps({
        "extension": ".bas",
        "scopes": {"PRINT": "keyword.", "LEN$": "support.function."},
        "snippets": {"LEN$": "LEN\\$($1)", "dht.hum": "dht.hum($1)", "PRINT": "PRINT"},
    }), encoding="utf-8")
    result = subprocess.run(["node", str(node_dir / "check_vsix.js"), str(vsix),
                             "PRINT LEN$(x)", str(expected)],
                            env=env, timeout=120, capture_output=True, text=True)
    check(result.returncode == 0, f"vsix: {result.stdout}{result.stderr}")
    manifest = work / "vsix.manifest"
    result = subprocess.run([str(node_dir / "node_modules/.bin/vsce"), "generate-manifest",
                             "-i", str(vsix), "-o", str(manifest)],
                            env=env, timeout=120, capture_output=True, text=True)
    # The signing manifest vsce makes from the package lists every entry.
    if check(result.returncode == 0, f"vsce generate-manifest: {result.stdout}{result.stderr}"):
        entries = json.loads(manifest.read_text(encoding="utf-8"))["entries"]
        names = {base64.b64decode(name).decode("utf-8") for name in entries}
        check({"extension/package.json", "extension/syntaxes/qvxbasic.tmLanguage.json"} <= names,
              f"vsce generate-manifest lists {sorted(names)}")
    calls = code_log.read_text(encoding="utf-8").splitlines()
    check(calls == [f"--install-extension {vsix} --force"], f"code was called with {calls}")


GEANY = """
import sys, fnmatch, gi
from gi.repository import GLib
conf, system, user, name = sys.argv[1:]
def load(path):
    key_file = GLib.KeyFile()
    key_file.load_from_file(path, GLib.KeyFileFlags.KEEP_COMMENTS)
    return key_file
filetype = load(conf)
print("lexer", filetype.get_string("settings", "lexer_filetype"))
print("instructions", filetype.get_string("keywords", "instructions"))
print("registers", filetype.get_string("keywords", "registers"))
print("comment", filetype.get_string("lexer_properties", "lexer.as.comment.character"))
print("wordchars", filetype.get_string("settings", "wordchars"))
# Geany takes the built-in filetypes in their order, its own file's keys
# overridden by the user's, then custom ones, and "None" (plain text) last.
mapping = {}
order = []
for path in (system, user):
    key_file = load(path)
    for key in key_file.get_keys("Extensions")[0]:
        if key not in mapping:
            order.append(key)
        mapping[key] = key_file.get_string_list("Extensions", key)
order.sort(key=lambda k: (k == "None", k == "QVXBasic"))
chosen = next((k for k in order if any(fnmatch.fnmatchcase(name, p) for p in mapping[k])), None)
print("chosen", chosen)
"""


def check_geany(home, env, name="prog.bas"):
    geany = home / ".config/geany"
    system = pathlib.Path("/usr/share/geany/filetype_extensions.conf")
    if not system.exists():  # without Geany installed, its file as Debian ships it in part
        system = home.parent / "system_extensions.conf"
        write(system, "[Extensions]\nFreeBasic=*.bas;*.bi;*.vbs;\nC=*.c;*.h;\n")
    result = subprocess.run(["/usr/bin/python3", "-c", GEANY,
                             str(geany / "filedefs/filetypes.QVXBasic.conf"), str(system),
                             str(geany / "filetype_extensions.conf"), name],
                            env=env, timeout=120, capture_output=True, text=True)
    if not check(result.returncode == 0, f"GLib's key-file parser: {result.stderr}"):
        return
    got = dict(line.split(" ", 1) for line in result.stdout.splitlines())
    # Geany's colours themselves are checked in Geany (check_geany.py); LEN$
    # and "end if" it can't colour, so they are not in the lists.
    check(got["lexer"] == "ASM" and got["comment"] == "'", f"geany: lexer {got['lexer']}")
    check(set(got["instructions"].split()) == {"print", "goto", "on"},
          f"geany: commands {got['instructions']!r}")
    check(set(got["registers"].split()) == {"dht.hum", "abs"},
          f"geany: functions {got['registers']!r}")
    check("$" in got["wordchars"] and "." in got["wordchars"], "geany: wordchars")
    check(got["chosen"] == "QVXBasic", f"geany opens {name} as {got['chosen']}")
    tags = (geany / "tags/qvxbasic.bas.tags").read_text(encoding="utf-8").splitlines()
    check("LEN$\tqvxbasic\t1;\"\tkind:f\tsignature:()" in tags, "geany: LEN$ tag")


def notepadpp_key(name, ignore_case):
    data = name.encode("utf-8")
    return data.upper() if ignore_case else data  # bytes.upper() folds a-z only


def check_notepadpp(npp_dir):
    root = ElementTree.parse(npp_dir / "autoCompletion/QVX Basic.xml").getroot()
    environment = root.find("AutoComplete/Environment")
    ignore_case = environment.get("ignoreCase") == "yes"
    check(ignore_case, "notepad++: ignoreCase")
    check(set(environment.get("additionalWordChar")) == {"$", "."}, "notepad++: word characters")
    words = root.findall("AutoComplete/KeyWord")
    names = [w.get("name") for w in words]
    check(names == sorted(names, key=lambda n: notepadpp_key(n, ignore_case)),
          f"notepad++: order {names}")
    check("end if" not in names, "notepad++: a keyword with a blank can't be completed")
    for word in words:
        is_function = word.get("name") in FUNCTIONS
        check((word.get("func") == "yes") == is_function, f"notepad++: func of {word.get('name')}")
        check((word.find("Overload") is not None) == is_function,
              f"notepad++: overload of {word.get('name')}")


def check_several_extensions(cli, work, home, env, npp_dir, before):
    """--extension twice: every editor takes both, uninstall takes all away."""
    write(work / "prog.qvx", PROGRAM)
    # The user's own Notepad++ file makes way for install's for this round.
    udl = home / ".wine/drive_c/users/tester/AppData/Roaming/Notepad++/userDefineLangs"
    (udl / "qvxbasic.udl.xml").unlink()
    editors = ["vim", "neovim", "gtksourceview", "kate", "sublime", "geany", "notepadpp"]
    install = subprocess.run([str(cli), "--folder", str(work / "base"), "install", "--extension",
                              "bas", "--extension", "qvx", "--notepadpp-dir", str(npp_dir)]
                             + editors, env=env, timeout=300, capture_output=True, text=True,
                             cwd=work)
    check(install.returncode == 0, f"install of two extensions: {install.stdout}")
    for name in ("prog.bas", "prog.qvx"):
        check_vim(work, env, name)
        check_gtksourceview(env, name)
        check_kate(work, env, name)
        check_geany(home, env, name)
    check_bat(work, home, env, ("prog.bas", "prog.qvx"))
    ext = ElementTree.parse(udl / "qvxbasic.udl.xml").getroot().find("UserLang").get("ext")
    check(ext.split() == ["bas", "qvx"], f"notepad++: ext {ext!r}")
    uninstall = subprocess.run([str(cli), "uninstall", "--notepadpp-dir", str(npp_dir)] + editors,
                               env=env, timeout=300, capture_output=True, text=True, cwd=work)
    check(uninstall.returncode == 0, f"uninstall of two extensions: {uninstall.stdout}")
    write(udl / "qvxbasic.udl.xml", "<mine/>\n")
    after = snapshot(home)
    for name in sorted(set(before) | set(after)):
        check(before.get(name) == after.get(name), f"uninstall of two extensions left {name} changed")


def main():
    cli, node_dir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="qvx-install-") as tmp:
        work = pathlib.Path(tmp)
        home = work / "home"
        sources(work / "base")
        npp_dir = home / ".wine/drive_c/Program Files/Notepad++"
        # The user's own files, one of them at a place of ours.
        write(home / ".vim/syntax/mine.vim", "\" mine\n")
        write(home / ".config/geany/filetype_extensions.conf", "[Extensions]\nC=*.c;\n")
        foreign = home / ".wine/drive_c/users/tester/AppData/Roaming/Notepad++/userDefineLangs"
        write(foreign / "qvxbasic.udl.xml", "<mine/>\n")
        (npp_dir / "autoCompletion").mkdir(parents=True)
        write(work / "prog.bas", PROGRAM)
        # A stand-in for VS Code's command line that notes how it is called.
        code_log = work / "code.log"
        write(work / "bin/code", f"#!/bin/sh\necho \"$*\" >> '{code_log}'\n")
        (work / "bin/code").chmod(0o755)
        before = snapshot(home)

        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        # The editors' caches go to the test's folder, not the home it checks.
        env.update(HOME=str(home), USER="tester", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   XDG_CACHE_HOME=str(work / "cache"),
                   PATH=f"{work / 'bin'}:{os.environ.get('PATH', '/usr/bin:/bin')}")
        env.pop("WINEPREFIX", None)
        install = subprocess.run([str(cli), "--folder", str(work / "base"), "install", "vim",
                                  "neovim", "gtksourceview", "kate", "sublime", "vscode", "geany",
                                  "notepadpp"],
                                 env=env, timeout=300, capture_output=True, text=True, cwd=work)
        check(install.returncode == 1, f"install with a foreign file: status {install.returncode}")
        check(f"notepadpp: left ~/{(foreign / 'qvxbasic.udl.xml').relative_to(home)} alone: it "
              "was not written by qvxkeywords-cli (qvxkeywords-cli install --force replaces it)" in install.stdout.splitlines(),
              f"install did not report the foreign file:\n{install.stdout}")
        check((foreign / "qvxbasic.udl.xml").read_text() == "<mine/>\n", "the foreign file changed")

        check_vim(work, env)
        check_gtksourceview(env)
        check_kate(work, env)
        check_bat(work, home, env)
        check_vscode(work, home, env, node_dir, code_log)
        check_geany(home, env)
        check_notepadpp(npp_dir)

        uninstall = subprocess.run([str(cli), "uninstall", "--notepadpp-dir", str(npp_dir)],
                                   env=env, timeout=300, capture_output=True, text=True, cwd=work)
        check(uninstall.returncode == 1, f"uninstall beside a foreign file: {uninstall.returncode}")
        after = snapshot(home)
        for name in sorted(set(before) | set(after)):
            check(before.get(name) == after.get(name), f"uninstall left {name} changed")
        # VS Code loses the extension once; an uninstall with nothing of ours
        # left does not call it again.
        subprocess.run([str(cli), "uninstall", "vscode"], env=env, timeout=300,
                       capture_output=True, cwd=work)
        calls = code_log.read_text(encoding="utf-8").splitlines()
        check(calls[1:] == ["--uninstall-extension qvxkeywords.qvxbasic"], f"code calls: {calls}")
        check_several_extensions(cli, work, home, env, npp_dir, before)
    for fault in FAULTS:
        print(fault)
    return 1 if FAULTS else 0


if __name__ == "__main__":
    sys.exit(main())
