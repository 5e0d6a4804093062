#!/usr/bin/env python3
"""Neovim (headless, its built-in LSP client) against qvxkeywords-cli lsp on
a copy of the sample sources: completion and hover, and a keyword added to
the sources on disk completed without restarting the server; Neovim's own
omni-completion of keywords typed in lower case; then the server
as `install neovim` sets it up, and the Kate and Helix set-ups merged into
the user's own files and taken out again.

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
            (folder / "test.bas").write_text('x = "é𝄞" : pr\nze\n10 GOTO 20\nPRINT\n',
                                             encoding="utf-8")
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

        # GOTO is named once, on line 12 of the commands; PRINT twice.
        commands = str(folder / "Basic-master" / "QVX4179Basic" / "Commands.ino")
        self.assertEqual(answers["definition"], {"file": commands, "line": 12})
        self.assertEqual(answers["definitions"],
                         [{"file": commands, "line": 8}, {"file": commands, "line": 36}])

        self.assertEqual(answers["before"]["items"], [])
        self.assertEqual([item["label"] for item in answers["after"]["items"]], ["ZEBRA"])
        self.assertEqual(answers["exit_code"], 0)

    def test_omni_completion_offers_keywords_for_a_start_typed_in_any_case(self):
        # Neovim's omnifunc keeps only the items whose text begins with what
        # was typed, case and all; the text taken goes on in the typed case.
        with tempfile.TemporaryDirectory() as tmp:
            folder = pathlib.Path(tmp) / "base"
            shutil.copytree(SAMPLE, folder)
            (folder / "test.bas").write_text("x = \n", encoding="utf-8")
            results = pathlib.Path(tmp) / "results.json"
            env = dict(os.environ, HOME=tmp, XDG_CONFIG_HOME=f"{tmp}/config",
                       XDG_DATA_HOME=f"{tmp}/data", XDG_STATE_HOME=f"{tmp}/state",
                       XDG_CACHE_HOME=f"{tmp}/cache", QVX_CLI=CLI, QVX_FOLDER=str(folder),
                       QVX_RESULTS=str(results))
            subprocess.run(["nvim", "--headless", "--clean", "-n", "-c",
                            f"luafile {HERE / 'neovim_omni.lua'}"],
                           env=env, cwd=tmp, stdin=subprocess.DEVNULL, timeout=240, check=False)
            answers = json.loads(results.read_text(encoding="utf-8"))
        self.assertNotIn("error", answers)
        expected = {
            "le": (["len$", "let"], "x = len$"),
            "LE": (["LEN$", "LET"], "x = LEN$"),
            "Le": (["Len$", "Let"], "x = Len$"),
            "chr": (["chr$"], "x = chr$"),
            "9li": (["9lives"], "x = 9lives"),
        }
        for typed, (menu, line) in expected.items():
            self.assertEqual(answers[typed]["menu"], menu, typed)
            self.assertEqual(answers[typed]["line"], line, typed)

    def test_the_server_as_install_sets_it_up(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = pathlib.Path(tmp) / "base"
            shutil.copytree(SAMPLE, folder)
            (folder / "test.bas").write_text("pr\n", encoding="utf-8")
            results = pathlib.Path(tmp) / "results.json"
            env = dict(os.environ, HOME=tmp, XDG_CONFIG_HOME=f"{tmp}/config",
                       XDG_DATA_HOME=f"{tmp}/data", XDG_STATE_HOME=f"{tmp}/state",
                       XDG_CACHE_HOME=f"{tmp}/cache", QVX_RESULTS=str(results))
            subprocess.run([CLI, "--folder", str(folder), "install", "neovim"], env=env, cwd=tmp,
                           check=True, stdout=subprocess.DEVNULL, timeout=120)
            subprocess.run(["nvim", "--headless", "-n", "-i", "NONE", str(folder / "test.bas"),
                            "-c", f"luafile {HERE / 'neovim_installed.lua'}"],
                           env=env, cwd=tmp, stdin=subprocess.DEVNULL, timeout=240, check=False)
            answers = json.loads(results.read_text(encoding="utf-8"))
            self.assertNotIn("error", answers)
            self.assertEqual(answers["filetype"], "qvxbasic")
            self.assertEqual([item["label"] for item in answers["completion"]["items"]],
                             ["PRINT"])
            subprocess.run([CLI, "uninstall", "neovim"], env=env, cwd=tmp, check=True,
                           stdout=subprocess.DEVNULL, timeout=120)
            self.assertFalse((pathlib.Path(tmp) / "config/nvim/ftplugin/qvxbasic.lua").exists())

    def test_kate_and_helix_files_keep_the_users_servers(self):
        with tempfile.TemporaryDirectory() as tmp:
            home = pathlib.Path(tmp)
            env = dict(os.environ, HOME=tmp, XDG_CONFIG_HOME=f"{tmp}/config",
                       XDG_DATA_HOME=f"{tmp}/data")
            kate = home / "config/kate/lspclient/settings.json"
            helix = home / "config/helix/languages.toml"
            kate.parent.mkdir(parents=True)
            helix.parent.mkdir(parents=True)
            kate_text = '{"servers": {"python": {"command": ["pylsp"]}}}'
            helix_text = '# mine\n[[language]]\nname = "rust"\n'
            kate.write_text(kate_text, encoding="utf-8")
            helix.write_text(helix_text, encoding="utf-8")
            subprocess.run([CLI, "--folder", SAMPLE, "install", "kate", "helix"], env=env, cwd=tmp,
                           check=True, stdout=subprocess.DEVNULL, timeout=120)
            servers = json.loads(kate.read_text(encoding="utf-8"))["servers"]
            self.assertEqual(servers["python"], {"command": ["pylsp"]})
            command = servers["qvxbasic"]["command"]
            self.assertEqual(command[0], os.path.realpath(CLI))
            self.assertEqual(command[-1], "lsp")
            merged = helix.read_text(encoding="utf-8")
            self.assertTrue(merged.startswith(helix_text))
            self.assertIn("[language-server.qvxkeywords]", merged)
            # The command Kate got starts a server that answers.
            started = subprocess.run(command, input=b"", env=env, cwd=tmp, timeout=60,
                                     stdout=subprocess.PIPE)
            self.assertEqual((started.returncode, started.stdout), (1, b""))
            subprocess.run([CLI, "uninstall", "kate", "helix"], env=env, cwd=tmp, check=True,
                           stdout=subprocess.DEVNULL, timeout=120)
            self.assertEqual(json.loads(kate.read_text(encoding="utf-8")),
                             json.loads(kate_text))
            self.assertEqual(helix.read_text(encoding="utf-8"), helix_text)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
