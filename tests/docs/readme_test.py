#!/usr/bin/env python3
"""The README's examples, run as a reader would run them.

Every fenced block of the README names its language. The `sh` blocks are
shell examples: they run in order, each in its own `bash -e -o pipefail` and
its own fresh home (HOME and every XDG_* folder inside a temporary folder),
with the built qvxkeywords-cli first on the PATH. The first is the quick
start, which downloads the sources into ~/qvx; every later example gets a
copy of that folder and nothing else, as the README says they use it. Examples that need
the internet, sudo or the package build are `text` blocks and are not run.
The only thing changed for the run is the archive's address: the working
folder holds a settings file whose "HTTP file" is the sample archive, served
on 127.0.0.1.

The Neovim recipe (the `lua` block under "Neovim") is run as the user's
init.lua in the real nvim, headless: a .bas file must get the file type
qvxbasic and completion from the language server.

usage: readme_test.py README CLI SAMPLE_ZIP SAMPLE_DIR NEOVIM_CHECK_LUA
"""
import http.server
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import threading
import unittest

README, CLI, SAMPLE_ZIP, SAMPLE_DIR, NEOVIM_CHECK = map(os.path.abspath, sys.argv[1:6])

FENCE = re.compile(r"^( *)(```+)(.*)$")


class Block:
    def __init__(self, line, language, text):
        self.line, self.language, self.text = line, language, text


def fenced_blocks(markdown):
    """The fenced blocks of a Markdown text, with the line each opens on.
    A block inside a list item is indented; its indent is taken off."""
    blocks, problems = [], []
    lines = markdown.splitlines()
    i = 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if not opening:
            i += 1
            continue
        indent, fence, language = opening.group(1), opening.group(2), opening.group(3).strip()
        start = i + 1
        body = []
        i += 1
        while i < len(lines) and lines[i].strip() != fence:
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i])
            i += 1
        if i == len(lines):
            problems.append(f"README line {start}: a fenced block that is never closed")
        if not language:
            problems.append(f"README line {start}: a fenced block without a language "
                            "(sh to run it as an example, text or another language not to)")
        blocks.append(Block(start, language, "\n".join(body) + "\n"))
        i += 1
    return blocks, problems


class SampleServer:
    """The sample archive as /master.zip on 127.0.0.1; counts the requests."""

    def __init__(self, archive):
        data = pathlib.Path(archive).read_bytes()
        server = self
        self.requests = 0

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests += 1
                if self.path != "/master.zip":
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "application/zip")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/master.zip"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()


def fresh_home_env(tmp):
    """An environment whose home and XDG folders all lie inside tmp, with the
    built program first on the PATH."""
    home = tmp / "home"
    runtime = tmp / "runtime"
    home.mkdir()
    runtime.mkdir(mode=0o700)
    env = {key: value for key, value in os.environ.items()
           if not key.startswith("XDG_") and key not in ("WINEPREFIX", "VIMINIT", "MYVIMRC",
                                                          "VIMRUNTIME", "NVIM_APPNAME")}
    env.update(HOME=str(home), XDG_CONFIG_HOME=f"{home}/.config",
               XDG_DATA_HOME=f"{home}/.local/share", XDG_STATE_HOME=f"{home}/.local/state",
               XDG_CACHE_HOME=f"{home}/.cache", XDG_RUNTIME_DIR=str(runtime), LC_ALL="C.UTF-8",
               PATH=os.path.dirname(os.path.abspath(CLI)) + os.pathsep + os.environ["PATH"])
    return env


def run_examples(markdown, tmp, url):
    """Runs the sh blocks of markdown in order, each in a fresh home and
    working folder of its own. The first block is the quick start: every
    later one finds in its home only what the README says it may use, the
    base folder ~/qvx that the first one left. Answers (ran, failures)."""
    blocks, failures = fenced_blocks(markdown)
    ran = 0
    for block in blocks:
        if block.language != "sh":
            continue
        place = tmp / f"example-{ran}"
        place.mkdir()
        env = fresh_home_env(place)
        sources = tmp / "example-0/home/qvx"
        if ran > 0 and sources.is_dir():
            shutil.copytree(sources, pathlib.Path(env["HOME"]) / "qvx", symlinks=True)
        work = place / "work"
        work.mkdir()
        # The settings file the reader would not have: only the archive's address.
        (work / "QVXbasic.ini").write_text(f"HTTP file = {url}\n", encoding="utf-8")
        ran += 1
        try:
            result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block.text], cwd=work,
                                    env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, timeout=240)
            status, output = result.returncode, result.stdout.decode("utf-8", "replace")
        except subprocess.TimeoutExpired as expired:
            status, output = "time-out", (expired.output or b"").decode("utf-8", "replace")
        if status != 0:
            failures.append(f"README line {block.line}: the example failed (status {status}):\n"
                            + textwrap.indent(block.text, "    ")
                            + "  its output:\n" + textwrap.indent(output, "    "))
    return ran, failures


class ReadmeTest(unittest.TestCase):
    def test_every_shell_example_runs_in_a_fresh_home(self):
        markdown = pathlib.Path(README).read_text(encoding="utf-8")
        with tempfile.TemporaryDirectory() as tmp, SampleServer(SAMPLE_ZIP) as server:
            ran, failures = run_examples(markdown, pathlib.Path(tmp), server.url)
            tmp = pathlib.Path(tmp)
            self.assertEqual(failures, [], "\n" + "\n".join(failures))
            self.assertGreater(ran, 0, "the README has no sh examples")
            # The quick start downloaded the sample, and the later examples used it.
            self.assertGreater(server.requests, 0, "no example downloaded the archive")
            self.assertIn("BasicVersion", "".join(
                p.read_text(encoding="cp1252") for p in (tmp / "example-0/home/qvx").rglob("*.ino")))
            exported = list(tmp.glob("example-*/work/keywords.txt"))
            self.assertEqual(len(exported), 1, "no example exported the list")
            self.assertIn(b"PRINT", exported[0].read_bytes())

    def test_the_readme_starts_with_a_short_quick_start(self):
        markdown = pathlib.Path(README).read_text(encoding="utf-8")
        sections = re.split(r"^## ", markdown, flags=re.M)
        self.assertTrue(sections[1].startswith("Quick start\n"), "the first section is no quick start")
        body = sections[1].split("\n", 1)[1].strip("\n")
        self.assertLessEqual(len(body.splitlines()), 15, "the quick start is longer than 15 lines")
        blocks, _ = fenced_blocks(body)
        commands = "".join(block.text for block in blocks if block.language == "sh")
        for step in ("download", "install"):
            self.assertRegex(commands, rf"qvxkeywords-cli .*{step}")
        self.assertIn(".bas", body)

    def test_a_failing_or_unmarked_example_is_reported(self):
        markdown = textwrap.dedent("""\
            # t

            ```sh
            true
            ```

            ```text
            exit 3
            ```

            - an item:

              ```sh
              echo "in a list"; exit 4
              ```

            ```
            exit 5
            ```
            """)
        with tempfile.TemporaryDirectory() as tmp:
            ran, failures = run_examples(markdown, pathlib.Path(tmp), "http://127.0.0.1:9/")
        self.assertEqual(ran, 2)
        self.assertEqual(len(failures), 2, failures)
        unmarked, failed = sorted(failures, key=lambda f: "without a language" not in f)
        self.assertTrue(unmarked.startswith("README line 17: a fenced block without a language"),
                        unmarked)
        self.assertTrue(failed.startswith("README line 13: the example failed (status 4)"), failed)
        self.assertIn("in a list", failed)

    def test_the_neovim_recipe_completes_in_neovim(self):
        markdown = pathlib.Path(README).read_text(encoding="utf-8")
        section = markdown[markdown.index("**Neovim** (0.7 or later)"):]
        blocks, _ = fenced_blocks(section)
        recipe = next(block for block in blocks if block.language == "lua")
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            env = fresh_home_env(tmp)
            home = pathlib.Path(env["HOME"])
            shutil.copytree(SAMPLE_DIR, home / "qvx")
            init = home / ".config/nvim/init.lua"
            init.parent.mkdir(parents=True)
            init.write_text(recipe.text, encoding="utf-8")
            program = home / "prog.bas"
            program.write_text("pr\n", encoding="utf-8")
            results = tmp / "results.json"
            env["QVX_RESULTS"] = str(results)
            subprocess.run(["nvim", "--headless", "-n", "-i", "NONE", str(program),
                            "-c", f"luafile {NEOVIM_CHECK}", "-c", "qall!"],
                           env=env, cwd=home, stdin=subprocess.DEVNULL, timeout=240, check=False)
            answers = json.loads(results.read_text(encoding="utf-8"))
        self.assertNotIn("error", answers)
        self.assertEqual(answers["filetype"], "qvxbasic")
        self.assertEqual([item["label"] for item in answers["completion"]["items"]], ["PRINT"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
