#!/usr/bin/env python3
"""The installed programs find their module beside them, whatever the install
prefix, link none of the libraries it holds (libcurl, libarchive, yaml-cpp,
toml++) themselves, and report a missing module as a failure line instead of
crashing.

Usage: module_loading_test.py --build BUILD_DIR --sample-zip ZIP --module-dir DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile


def run(argv, cwd, env):
    return subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=120)


def needed(binary):
    out = subprocess.run(["readelf", "-d", binary], check=True, stdout=subprocess.PIPE,
                         text=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line]


def run_path(binary):
    out = subprocess.run(["readelf", "-d", binary], check=True, stdout=subprocess.PIPE,
                         text=True).stdout
    return " ".join(line.split("[", 1)[1].rstrip("]") for line in out.splitlines()
                    if "(RUNPATH)" in line or "(RPATH)" in line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--sample-zip", required=True)
    parser.add_argument("--module-dir", required=True,
                        help="the module's folder relative to the installed programs")
    args = parser.parse_args()
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    # An empty entry in a run path would mean the working folder.
    for name in ("qvxkeywords-cli", "qvxkeywords"):
        path = run_path(os.path.join(args.build, name))
        expect(path and "" not in path.split(":"), "%s in the build tree: run path %r"
               % (name, path))

    with tempfile.TemporaryDirectory() as tmp:
        prefix = os.path.join(tmp, "prefix")
        # Installing relinks the programs with their install run path first.
        subprocess.run(["cmake", "--build", args.build, "--target", "preinstall"], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--install", args.build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, HOME=tmp, XDG_CONFIG_HOME=os.path.join(tmp, "config"),
                   XDG_DATA_HOME=os.path.join(tmp, "data"), LD_LIBRARY_PATH="")
        cli = os.path.join(prefix, "bin", "qvxkeywords-cli")
        for program in (cli, os.path.join(prefix, "bin", "qvxkeywords")):
            for library in needed(program):
                expect(not library.startswith(("libcurl", "libarchive", "libyaml-cpp",
                                               "libtomlplusplus")),
                       "%s needs %s" % (program, library))
        for program in (cli, os.path.join(prefix, "bin", "qvxkeywords")):
            expect(run_path(program) == "$ORIGIN/" + args.module_dir,
                   "%s run path %r" % (program, run_path(program)))
        modules = [os.path.join(root, name) for root, _, names in os.walk(prefix)
                   for name in names if name == "libqvxkeywords-io.so"]
        expect(len(modules) == 1, "one module installed: %s" % modules)

        # With the module in place: two archives read through it, a .vsix and
        # a Sublime Text syntax written through it.
        same = run([cli, "diff", args.sample_zip, args.sample_zip], tmp, env)
        expect(same.returncode == 0 and same.stdout == "",
               "diff of the sample with itself: %d %r" % (same.returncode, same.stderr))
        sources = os.path.join(tmp, "sources") + "/"
        with zipfile.ZipFile(args.sample_zip) as sample:
            sample.extractall(sources)
        vsix = os.path.join(tmp, "out.vsix")
        made = run([cli, "--folder", sources, "-q", "syntax", "vscode", "-o", vsix], tmp, env)
        expect(made.returncode == 0 and zipfile.is_zipfile(vsix),
               "vsix written: %d %r" % (made.returncode, made.stderr))
        sublime = run([cli, "--folder", sources, "-q", "syntax", "sublime"], tmp, env)
        expect(sublime.returncode == 0 and sublime.stdout.startswith("%YAML 1.2\n---\n"),
               "sublime syntax written: %d %r" % (sublime.returncode, sublime.stderr))

        for module in modules:
            os.remove(module)
        # Without it: each use fails with one line naming the module.
        base = os.path.join(tmp, "base") + "/"
        os.makedirs(base)
        cases = [
            ("download", [cli, "--folder", base, "--url", "http://127.0.0.1:9/x.zip", "download"], 1),
            ("diff", [cli, "diff", args.sample_zip, args.sample_zip], 2),
            ("vsix", [cli, "--folder", sources, "-q", "syntax", "vscode", "-o", vsix + "2"], 1),
            ("sublime", [cli, "--folder", sources, "-q", "syntax", "sublime"], 1),
        ]
        for name, argv, status in cases:
            result = run(argv, tmp, env)
            expect(result.returncode == status,
                   "%s without the module: status %d, want %d" % (name, result.returncode, status))
            expect("cannot load libqvxkeywords-io.so" in result.stdout + result.stderr,
                   "%s without the module says so: %r" % (name, result.stdout + result.stderr))
        expect(os.listdir(base) == [], "nothing written into the base folder: %s"
               % os.listdir(base))
        # The syntax file is one line on standard error and nothing on
        # standard output.
        result = run(cases[-1][1], tmp, env)
        expect(result.stdout == "" and result.stderr.count("\n") == 1,
               "sublime without the module: one line: %r %r" % (result.stdout, result.stderr))

        # Install goes on past the two steps that need the module, as past
        # any file it can't make, and ends with status 1.
        home = os.path.join(tmp, "home")
        os.makedirs(os.path.join(home, ".config", "helix"))
        languages = os.path.join(home, ".config", "helix", "languages.toml")
        with open(languages, "w") as f:
            f.write("[editor]\nline-number = \"relative\"\n")
        install_env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        installed = run([cli, "--folder", sources, "-q", "install", "helix", "sublime"], tmp,
                        install_env)
        lines = installed.stdout.splitlines()
        expect(installed.returncode == 1, "install without the module: status %d %r"
               % (installed.returncode, installed.stdout + installed.stderr))
        for editor, file in (("helix", "languages.toml"), ("sublime", "qvxbasic.sublime-syntax")):
            expect(any(line.startswith(editor + ": ") and file in line and
                       "cannot load libqvxkeywords-io.so" in line for line in lines),
                   "install names the module for %s: %r" % (file, lines))
        sublime_user = os.path.join(home, ".config", "sublime-text", "Packages", "User")
        expect(sorted(os.listdir(sublime_user)) == ["QVX Basic.sublime-settings",
                                                    "qvxbasic.sublime-completions"],
               "the other Sublime Text files written: %s" % os.listdir(sublime_user))
        with open(languages) as f:
            expect(f.read() == "[editor]\nline-number = \"relative\"\n",
                   "languages.toml left as it was")

    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
