"""Vim: sources qvxbasic.vim in `vim -es -u NONE -N` and reads the highlight
group of every character through synIDattr(synIDtrans(synID(...))):
Statement, Function, Comment, String and Number."""
import os
import pathlib
import subprocess

import syntax_cases

SCRIPT = r"""
set encoding=utf-8
execute 'edit ' . fnameescape($QVX_LINES)
execute 'source ' . fnameescape($QVX_SYNTAX)
let s:kinds = {'Statement': 'C', 'Function': 'F', 'Comment': '#', 'String': 'S', 'Number': 'N'}
let s:out = []
for s:lnum in range(1, line('$'))
  let s:text = getline(s:lnum)
  let s:colours = ''
  for s:i in range(strchars(s:text, 1))
    let s:name = synIDattr(synIDtrans(synID(s:lnum, byteidxcomp(s:text, s:i) + 1, 1)), 'name')
    let s:colours .= get(s:kinds, s:name, '.')
  endfor
  call add(s:out, s:colours)
endfor
call writefile(s:out, $QVX_OUT)
qall!
"""


def colour_lines(folder, lines, lists):
    folder = pathlib.Path(folder)
    (folder / "lines.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")
    (folder / "check.vim").write_text(SCRIPT, encoding="utf-8")
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", QVX_LINES=str(folder / "lines.txt"),
               QVX_SYNTAX=str(folder / "qvxbasic.vim"), QVX_OUT=str(folder / "out.txt"))
    subprocess.run(["vim", "-es", "-u", "NONE", "-N", "-i", "NONE", "-S", str(folder / "check.vim")],
                   env=env, check=True, timeout=300, stdin=subprocess.DEVNULL)
    return (folder / "out.txt").read_text(encoding="utf-8").splitlines()


if __name__ == "__main__":
    syntax_cases.run("vim", "qvxbasic.vim", colour_lines)
