"""Sublime Text syntax: Debian's bat (syntect inside) builds its cache from a
source folder holding qvxbasic.sublime-syntax and a theme of our own
(keyword, support.function, comment, string and constant.numeric each a
colour of its own, all else black), then colours the
lines; the 24-bit colour of every character is read from its output."""
import os
import pathlib
import re
import shutil
import subprocess

import syntax_cases

THEME = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>name</key><string>QVX Check</string>
  <key>settings</key><array>
    <dict><key>settings</key><dict>
      <key>foreground</key><string>#000000</string>
      <key>background</key><string>#FFFFFF</string>
    </dict></dict>
    <dict><key>scope</key><string>keyword</string>
      <key>settings</key><dict><key>foreground</key><string>#FF0000</string></dict></dict>
    <dict><key>scope</key><string>support.function</string>
      <key>settings</key><dict><key>foreground</key><string>#00FF00</string></dict></dict>
    <dict><key>scope</key><string>comment</string>
      <key>settings</key><dict><key>foreground</key><string>#0000FF</string></dict></dict>
    <dict><key>scope</key><string>string</string>
      <key>settings</key><dict><key>foreground</key><string>#FFFF00</string></dict></dict>
    <dict><key>scope</key><string>constant.numeric</string>
      <key>settings</key><dict><key>foreground</key><string>#00FFFF</string></dict></dict>
  </array>
</dict></plist>
"""
KINDS = {"255;0;0": syntax_cases.COMMAND, "0;255;0": syntax_cases.FUNCTION,
         "0;0;255": syntax_cases.COMMENT, "255;255;0": syntax_cases.STRING,
         "0;255;255": syntax_cases.NUMBER}
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def bat():
    return shutil.which("batcat") or shutil.which("bat")


def colours_of(line):
    kinds, kind, at = [], syntax_cases.NONE, 0
    for match in SGR.finditer(line):
        kinds.append(kind * len(line[at:match.start()]))
        params = match.group(1)
        if params in ("", "0"):
            kind = syntax_cases.NONE
        elif params.startswith("38;2;"):
            kind = KINDS.get(params[5:], syntax_cases.NONE)
        at = match.end()
    kinds.append(kind * len(line[at:]))
    return "".join(kinds)


def colour_lines(folder, lines, lists):
    folder = pathlib.Path(folder)
    source, cache = folder / "bat-source", folder / "bat-cache"
    (source / "syntaxes").mkdir(parents=True)
    (source / "themes").mkdir()
    shutil.copy(folder / "qvxbasic.sublime-syntax", source / "syntaxes")
    (source / "themes" / "qvx-check.tmTheme").write_text(THEME, encoding="utf-8")
    env = dict(os.environ, BAT_CACHE_PATH=str(cache), BAT_CONFIG_DIR=str(folder / "bat-config"),
               COLORTERM="truecolor", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    subprocess.run([bat(), "cache", "--build", "--blank", "--source", str(source),
                    "--target", str(cache)], env=env, check=True, timeout=300,
                   capture_output=True)
    text_file = folder / "lines.txt"
    text_file.write_text("\n".join(lines) + "\n", encoding="utf-8")
    result = subprocess.run([bat(), "--no-config", "--language", "QVX Basic", "--theme", "qvx-check",
                             "--color", "always", "--decorations", "never", "--paging", "never",
                             "--tabs", "0", "--wrap", "never", str(text_file)],
                            env=env, check=True, timeout=300, capture_output=True)
    return [colours_of(line) for line in result.stdout.decode("utf-8").split("\n")[:len(lines)]]


if __name__ == "__main__":
    syntax_cases.run("sublime", "qvxbasic.sublime-syntax", colour_lines)
