#!/usr/bin/env python3
"""Neovim (headless, its built-in LSP client) against qvxkeywords-cli lsp on
a copy of the sample sources: completion and hover, and a keyword added to
the sources on disk completed without restarting the server.

usage: neovim_test.py CLI SAMPLE_DIR
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI, SAMPLE = sys.argv[1], sys.argv[2]
HERE = pathlib.Path(__file__).resolve().parent


class NeovimTest(unittest.TestCase):
    def test_completion_hover_and_a_live_change(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = pathlib.Path(tmp) / "base"
            shutil.copytree(SAMPLE, folder)
            # "𝄞" takes two UTF-16 code units before the typed "pr".
            (folder / "test.bas").write_text('x = "é𝄞" : pr\nze\n10 GOTO 20\n', encoding="utf-8")
            results = pathlib.Path(tmp) / "results.json"
            env = dict(os.environ, HOME=tmp, XDG_CONFIG_HOME=f"{tmp}/config",
                       XDG_DATA_HOME=f"{tmp}/data", XDG_STATE_HOME=f"{tmp}/state",
                       XDG_CACHE_HOME=f"{tmp}/cache", QVX_CLI=CLI, QVX_FOLDER=str(folder),
                       QVX_RESULTS=str(results))
            subprocess.run(["nvim", "--headless", "--clean", "-n", "-c",
                            f"luafile {HERE / 'neovim_client.lua'}"],
                           env=env, cwd=tmp, stdin=subprocess.DEVNULL, timeout=240, check=False)
            answers = json.loads(results.read_text(encoding="utf-8"))

        self.assertNotIn("error", answers)
        items = answers["completion"]["items"]
        self.assertEqual([item["label"] for item in items], ["PRINT"])
        self.assertEqual(items[0]["textEdit"]["range"],
                         {"start": {"line": 0, "character": 12}, "end": {"line": 0, "character": 14}})
        self.assertEqual(items[0]["kind"], 14)
        self.assertEqual(items[0]["detail"], "command")

        hover = answers["hover"]
        self.assertEqual(hover["range"],
                         {"start": {"line": 2, "character": 3}, "end": {"line": 2, "character": 7}})
        text = hover["contents"]["value"]
        for fact in ("GOTO", "command", "Commands.ino", "line 12", "QVX Basic 4179 v1.3"):
            self.assertIn(fact, text)

        self.assertEqual(answers["before"]["items"], [])
        self.assertEqual([item["label"] for item in answers["after"]["items"]], ["ZEBRA"])
        self.assertEqual(answers["exit_code"], 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
