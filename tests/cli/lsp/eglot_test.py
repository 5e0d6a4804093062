#!/usr/bin/env python3
"""Emacs's own LSP client, eglot (Debian's emacs-nox and elpa-eglot), in
`emacs --batch` against qvxkeywords-cli lsp on a copy of the sample sources,
set up as the README says: completion of words that hold "$" and "." and are
typed in another case, and go to definition.

usage: eglot_test.py CLI SAMPLE_DIR
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
CLI, SAMPLE = sys.argv[1], sys.argv[2]
del sys.argv[1:3]


class EglotTest(unittest.TestCase):
    def test_completion_and_definition(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = pathlib.Path(tmp) / "base"
            shutil.copytree(SAMPLE, folder)
            functions = folder / "Basic-master" / "QVX4179Basic" / "Functions_and_var_management.ino"
            with functions.open("a", encoding="latin-1") as f:
                f.write('\n  if (FunctionName == "dht.hum") return 1;\n'
                        '  if (FunctionName == "dht.temp") return 2;\n')
            (folder / "test.bas").write_text("", encoding="utf-8")
            results = pathlib.Path(tmp) / "results.json"
            env = dict(os.environ, HOME=tmp, XDG_CONFIG_HOME=f"{tmp}/config",
                       XDG_DATA_HOME=f"{tmp}/data", XDG_STATE_HOME=f"{tmp}/state",
                       XDG_CACHE_HOME=f"{tmp}/cache", QVX_CLI=CLI, QVX_FOLDER=str(folder),
                       QVX_RESULTS=str(results))
            run = subprocess.run(["emacs", "--batch", "-l", str(HERE / "eglot_client.el")],
                                 env=env, cwd=tmp, stdin=subprocess.DEVNULL, timeout=240,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
            self.assertTrue(results.exists(), run.stdout.decode(errors="replace")[-2000:])
            answers = json.loads(results.read_text(encoding="utf-8"))

        self.assertNotIn("error", answers)
        cases = {
            # typed: the word eglot completes, its candidates, and the text after
            "le": ("le", ["LEN$", "LET"], "x = LE"),
            "chr": ("chr", ["Chr$"], "x = Chr$"),
            "len": ("len", ["LEN$"], "x = LEN$"),
            "dht.": ("dht.", ["dht.hum", "dht.temp"], "x = dht."),
            "dht.h": ("dht.h", ["dht.hum"], "x = dht.hum"),
        }
        for typed, (word, candidates, text) in cases.items():
            got = answers[typed]
            self.assertEqual(got["word"], word, typed)
            self.assertEqual(got["candidates"], candidates, typed)
            self.assertEqual(got["text"].lower(), text.lower(), typed)
        commands = str(folder / "Basic-master" / "QVX4179Basic" / "Commands.ino")
        self.assertEqual(answers["definitions"], [{"file": commands, "line": 12}])


if __name__ == "__main__":
    unittest.main()
