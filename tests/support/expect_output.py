#!/usr/bin/env python3
"""Runs a command and checks its exit status and everything it writes, byte
for byte: ctest's PASS_REGULAR_EXPRESSION alone would pass a command that
prints the right lines but ends with the wrong status.

usage: expect_output.py --status N [--stdout FILE] [--stderr FILE] -- COMMAND...
A stream without a file must stay empty.
"""
import argparse
import subprocess
import sys


def expected(path):
    if path is None:
        return b""
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--status", type=int, required=True)
    parser.add_argument("--stdout")
    parser.add_argument("--stderr")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    result = subprocess.run(args.command, stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=120)
    failures = []
    if result.returncode != args.status:
        failures.append(f"exit status {result.returncode}, expected {args.status}")
    for name, got, want in (("stdout", result.stdout, expected(args.stdout)),
                            ("stderr", result.stderr, expected(args.stderr))):
        if got != want:
            failures.append(f"{name} was {got!r}, expected {want!r}")
    for failure in failures:
        print(f"expect_output: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
