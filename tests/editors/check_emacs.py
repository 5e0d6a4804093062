"""qvxkeywords-cli install emacs into a throwaway home, checked in the real
Emacs (emacs --batch, which activates the packages of package-user-dir as
Emacs does at start-up): the mode chosen for prog.bas, the face at each
keyword, string, number and comment, completion-at-point of "le" and "chr",
and eglot's server entry with the paths as they are. Once with ~/.emacs.d,
once with only ~/.config/emacs; uninstall must leave the home as it was.

    python3 check_emacs.py QVXKEYWORDS_CLI

Exits 1 with one line per fault."""
import os
import pathlib
import subprocess
import sys
import tempfile

FAULTS = []

COMMANDS = ["PRINT", "GOTO", "end if", "end", "REM", "LET"]
FUNCTIONS = ["LEN", "LEFT$", "CHR$", "dht.hum", "ABS"]

# (text to find, which match of it, face expected at its first character)
PROGRAM = ('PRINT LEN(x$) + CHR$(65) \' GOTO 10\n'
           'x = dht.hum + dht.hum2 + PRINTX + _PRINT + 12.5 + "LET y"\n'
           'rem LET z\n'
           'end if: END: LEFT$ REMARK GOTO 3\n')
FACES = [
    ("PRINT", 1, "font-lock-keyword-face"),
    ("LEN", 1, "font-lock-builtin-face"),
    ("CHR$", 1, "font-lock-builtin-face"),
    ("65", 1, "font-lock-constant-face"),
    ("GOTO", 1, "font-lock-comment-face"),
    ("dht.hum", 1, "font-lock-builtin-face"),
    ("dht.hum2", 1, "nil"),
    ("PRINTX", 1, "nil"),
    ("_PRINT", 1, "nil"),
    ("12.5", 1, "font-lock-constant-face"),
    ("LET y", 1, "font-lock-string-face"),
    ("LET z", 1, "font-lock-comment-face"),
    ("if:", 1, "font-lock-keyword-face"),
    ("LEFT$", 1, "font-lock-builtin-face"),
    ("REMARK", 1, "nil"),
    ("GOTO", 2, "font-lock-keyword-face"),
]


def check(condition, what):
    if not condition:
        FAULTS.append(what)
    return condition


def write(path, text):
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def sources(base):
    sub = base / "Basic-master" / "QVX4179Basic"
    write(sub / "QVX4179Basic.ino", 'BasicVersion = "QVX test 1.0";\n')
    write(sub / "Commands.ino", "".join(f'if (Param0 == "{c}") {{}}\n' for c in COMMANDS))
    write(sub / "Functions_and_var_management.ino",
          "".join(f'if (FunctionName == "{f}") {{}}\n' for f in FUNCTIONS))


def snapshot(root):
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


def elisp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def emacs_report(work, env, program):
    """Emacs's answers, one "key value" line each."""
    finds = "".join(f"({elisp_string(text)} {nth} {elisp_string(face)})" for text, nth, face in FACES)
    script = f"""
(require 'package)
(package-activate-all)
(princ (format "dir %s\\n" (expand-file-name user-emacs-directory)))
(find-file {elisp_string(str(program))})
(princ (format "mode %s\\n" major-mode))
(font-lock-ensure)
(dolist (f '({finds}))
  (goto-char (point-min))
  (search-forward (nth 0 f) nil nil (nth 1 f))
  (princ (format "face %s %s %s\\n" (nth 0 f)
                 (or (get-text-property (match-beginning 0) 'face) 'nil) (nth 2 f))))
(erase-buffer)
(insert "x = le")
(let ((capf (run-hook-wrapped 'completion-at-point-functions (lambda (f) (funcall f)))))
  (princ (format "le %s\\n" (string-join (sort (all-completions "le" (nth 2 capf)) #'string<) ","))))
(erase-buffer)
(insert "x = chr")
(completion-at-point)
(princ (format "chr %s\\n" (buffer-substring (line-beginning-position) (point))))
(set-buffer-modified-p nil)
(require 'eglot)
(let ((entry (assoc '(qvxbasic-mode :language-id "qvxbasic") eglot-server-programs)))
  (princ (format "eglot %s\\n" (string-join (cdr entry) "|"))))
"""
    run = subprocess.run(["emacs", "--batch", "--eval", f"(progn {script})"], env=env, cwd=work,
                         capture_output=True, text=True, timeout=300)
    check(run.returncode == 0, f"emacs --batch failed: {run.stderr[-2000:]}")
    return run.stdout.splitlines()


def one_home(cli, work, home, base, emacs_folder, with_dot):
    before = snapshot(home)
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env.update(HOME=str(home), LANG="C.UTF-8", LC_ALL="C.UTF-8",
               PATH=os.environ.get("PATH", "/usr/bin:/bin"))
    install = subprocess.run([str(cli), "--folder", str(base), "install", "emacs"], env=env,
                             cwd=work, capture_output=True, text=True, timeout=300)
    check(install.returncode == 0, f"install emacs: {install.returncode} {install.stdout}")
    package = emacs_folder / "elpa/qvxbasic-mode-1"
    for name in ("qvxbasic-mode.el", "qvxbasic-mode-pkg.el", "qvxbasic-mode-autoloads.el"):
        check((package / name).is_file(), f"install wrote no {package / name}")
    program = work / "prog.bas"
    write(program, PROGRAM)
    lines = emacs_report(work, env, program)
    said = {}
    for line in lines:
        key, _, value = line.partition(" ")
        said.setdefault(key, []).append(value)
    where = "~/.emacs.d" if with_dot else "~/.config/emacs"
    check(said.get("dir") == [str(emacs_folder) + "/"], f"{where}: Emacs's folder {said.get('dir')}")
    check(said.get("mode") == ["qvxbasic-mode"], f"{where}: prog.bas opens in {said.get('mode')}")
    for value in said.get("face", []):
        text, face, expected = value.rsplit(" ", 2)
        check(face == expected, f"{where}: face at {text!r} is {face}, not {expected}")
    check(len(said.get("face", [])) == len(FACES), f"{where}: faces {said.get('face')}")
    check(said.get("le") == ["LEFT$,LEN,LET"], f"{where}: le completes to {said.get('le')}")
    check(said.get("chr") == ["x = CHR$"], f"{where}: chr completes to {said.get('chr')}")
    server = said.get("eglot", [""])[0].split("|")
    check(len(server) > 3 and server[-3:] == ["--folder", str(base) + "/", "lsp"]
          and os.path.samefile(server[0], cli),
          f"{where}: eglot's server {server}")
    uninstall = subprocess.run([str(cli), "uninstall", "emacs"], env=env, cwd=work,
                               capture_output=True, text=True, timeout=300)
    check(uninstall.returncode == 0, f"uninstall emacs: {uninstall.stdout}")
    after = snapshot(home)
    for name in sorted(set(before) | set(after)):
        check(before.get(name) == after.get(name), f"{where}: uninstall left {name} changed")


def main():
    cli = pathlib.Path(sys.argv[1]).resolve()
    with tempfile.TemporaryDirectory(prefix="qvx-emacs-") as tmp:
        work = pathlib.Path(tmp)
        # A folder name with a quote and blanks: the server's entry must hold
        # it as it is.
        base = work / 'base "q" (x)'
        sources(base)
        home = work / "home"
        write(home / ".emacs.d/init.el", ";; the user's own\n")
        one_home(cli, work, home, base, home / ".emacs.d", True)
        xdg_home = work / "xdg-home"
        write(xdg_home / ".config/emacs/init.el", ";; the user's own\n")
        one_home(cli, work, xdg_home, base, xdg_home / ".config/emacs", False)
    for fault in FAULTS:
        print(fault)
    return 1 if FAULTS else 0


if __name__ == "__main__":
    sys.exit(main())
