"""TextMate / VS Code: tokenizes with vscode-textmate on vscode-oniguruma under
node (tests/syntax/node, installed by `npm ci`) and reads the scopes of
every character."""
import json
import os
import pathlib
import subprocess

import syntax_cases

NODE_DIR = pathlib.Path(__file__).resolve().parent / "node"


def colour_lines(folder, lines, lists):
    grammar = pathlib.Path(folder) / "qvxbasic.tmLanguage.json"
    loaded = json.loads(grammar.read_text(encoding="utf-8"))
    assert loaded["scopeName"] == "source.qvxbasic" and loaded["name"] == "QVX Basic", loaded
    text_file = pathlib.Path(folder) / "lines.txt"
    text_file.write_text("\n".join(lines) + "\n", encoding="utf-8")
    result = subprocess.run(["node", str(NODE_DIR / "textmate_colours.js"), str(grammar),
                             "source.qvxbasic", str(text_file)],
                            check=True, timeout=300, capture_output=True,
                            env=dict(os.environ, NODE_PATH=str(NODE_DIR / "node_modules")))
    return json.loads(result.stdout)


if __name__ == "__main__":
    syntax_cases.run("textmate", "qvxbasic.tmLanguage.json", colour_lines)
