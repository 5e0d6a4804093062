"""KSyntaxHighlighting: kate-syntax-highlighter (libkf5syntaxhighlighting-tools)
finds qvxbasic.xml and a theme of our own (dsKeyword, dsFunction, dsComment,
dsString and dsDecVal each a colour of its own, every other style black) through XDG_DATA_HOME, writes HTML, and the colour
of the span around every character is read back."""
import html.parser
import json
import os
import pathlib
import subprocess

import syntax_cases

STYLES = ["Normal", "Keyword", "Function", "Variable", "ControlFlow", "Operator", "BuiltIn",
          "Extension", "Preprocessor", "Attribute", "Char", "SpecialChar", "String",
          "VerbatimString", "SpecialString", "Import", "DataType", "DecVal", "BaseN", "Float",
          "Constant", "Comment", "Documentation", "Annotation", "CommentVar", "RegionMarker",
          "Information", "Warning", "Alert", "Others", "Error"]
COLOURS = {"Keyword": "#ff0000", "Function": "#00ff00", "Comment": "#0000ff", "String": "#ffff00",
           "DecVal": "#00ffff"}
KINDS = {"#ff0000": syntax_cases.COMMAND, "#00ff00": syntax_cases.FUNCTION,
         "#0000ff": syntax_cases.COMMENT, "#ffff00": syntax_cases.STRING,
         "#00ffff": syntax_cases.NUMBER}


class Colours(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.text, self.kinds, self.in_pre = [], [], [], False

    def handle_starttag(self, tag, attrs):
        if tag == "pre":
            self.in_pre = True
        if tag == "span":
            style = dict(attrs).get("style", "")
            kind = syntax_cases.NONE
            for colour, k in KINDS.items():
                if f"color:{colour}" in style:
                    kind = k
            self.stack.append(kind)

    def handle_endtag(self, tag):
        if tag == "span":
            self.stack.pop()
        if tag == "pre":
            self.in_pre = False

    def handle_data(self, data):
        if self.in_pre:
            kind = self.stack[-1] if self.stack else syntax_cases.NONE
            self.text.append(data)
            self.kinds.append(kind * len(data))


def colour_lines(folder, lines, lists):
    data = pathlib.Path(folder) / "xdg" / "org.kde.syntax-highlighting"
    (data / "syntax").mkdir(parents=True)
    (data / "themes").mkdir()
    (data / "syntax" / "qvxbasic.xml").write_bytes((pathlib.Path(folder) / "qvxbasic.xml").read_bytes())
    theme = {"metadata": {"name": "QVX Check", "revision": 1},
             "text-styles": {s: {"text-color": COLOURS.get(s, "#000000")} for s in STYLES},
             "editor-colors": {}}
    (data / "themes" / "qvx-check.theme").write_text(json.dumps(theme), encoding="utf-8")
    text_file = pathlib.Path(folder) / "lines.txt"
    text_file.write_text("\n".join(lines) + "\n", encoding="utf-8")
    env = dict(os.environ, XDG_DATA_HOME=str(pathlib.Path(folder) / "xdg"),
               QT_QPA_PLATFORM="offscreen", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    result = subprocess.run(["kate-syntax-highlighter", "-s", "QVX Basic", "-t", "QVX Check",
                             "-f", "html", str(text_file)],
                            env=env, check=True, timeout=300, capture_output=True)
    page = result.stdout.decode("utf-8")
    assert "Definition (QVX Basic)" in page and "Theme (QVX Check)" in page, page[:600]
    parser = Colours()
    parser.feed(page)
    text, kinds = "".join(parser.text), "".join(parser.kinds)
    if text.startswith("\n"):  # the line break the writer puts after <pre>
        text, kinds = text[1:], kinds[1:]
    out, at = [], 0
    for line in text.split("\n")[:len(lines)]:
        out.append(kinds[at:at + len(line)])
        at += len(line) + 1
    return out


if __name__ == "__main__":
    syntax_cases.run("kate", "qvxbasic.xml", colour_lines)
