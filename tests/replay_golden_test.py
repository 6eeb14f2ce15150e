#!/usr/bin/env python3
"""Golden replays: runs every replays/NAME.script through pukonbo-replay and
compares its output with replays/NAME.jsonl, line by line as JSON objects.
NAME.status, when present, holds the expected exit status on its first line
and the expected standard error after it; without it the run must succeed
silently. The independent model (model/model.py) must agree with the same
files, except that it words its errors its own way (only "line N" counts).

    replay_golden_test.py TOOL [--update]

--update rewrites the .jsonl and .status files from the tool: read the
result against the rules before committing it.
"""

import argparse
import glob
import io
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "model"))
import model  # noqa: E402
from diff_test import first_field_difference  # noqa: E402


def compare_lines(got, expected):
    """The first difference between two outputs, or None."""
    for number, (g, e) in enumerate(zip(got, expected), 1):
        try:
            gj = json.loads(g)
        except ValueError:
            return "line %d is not JSON: %s" % (number, g)
        ej = json.loads(e)
        if gj != ej:
            return "line %d: %s" % (number, first_field_difference(gj, ej).replace(
                "tool", "got").replace("model", "expected"))
    if len(got) != len(expected):
        return "%d lines, expected %d" % (len(got), len(expected))
    return None


def expected_of(base):
    with open(base + ".jsonl", encoding="utf-8", newline="") as f:
        lines = f.read().splitlines()
    status, stderr = 0, ""
    if os.path.exists(base + ".status"):
        with open(base + ".status", encoding="utf-8", newline="") as f:
            first, _, stderr = f.read().partition("\n")
        status = int(first)
    return lines, status, stderr


def run_tool(tool, *args):
    """Status, stdout and stderr of one run, as bytes decoded with no
    newline translation, so that a CR the tool writes stays visible."""
    done = subprocess.run([tool, *args], capture_output=True, timeout=60)
    return (done.returncode, done.stdout.decode("utf-8", "replace"),
            done.stderr.decode("utf-8", "replace"))


def check_tool(tool, script, base):
    status, stdout, stderr = run_tool(tool, script)
    lines, expected_status, expected_stderr = expected_of(base)
    problem = compare_lines(stdout.splitlines(), lines)
    if problem:
        return problem
    # Byte for byte too: JSON Lines end in LF on every system.
    with open(base + ".jsonl", encoding="utf-8", newline="") as f:
        if stdout != f.read():
            return "output differs from %s.jsonl in its bytes%s" % (
                os.path.basename(base), " (CRLF line ends)" if "\r\n" in stdout else "")
    if status != expected_status:
        return "status %d, expected %d (stderr: %s)" % (status, expected_status, stderr.strip())
    if stderr != expected_stderr:
        return "stderr %r, expected %r" % (stderr, expected_stderr)
    return None


def check_model(script, base):
    with open(script, encoding="utf-8", newline="") as f:
        text = f.read()
    out, err = io.StringIO(), io.StringIO()
    status = model.run(model.script_lines(text), out, err)
    lines, expected_status, stderr = expected_of(base)
    problem = compare_lines(out.getvalue().splitlines(), lines)
    if problem:
        return problem
    if status != expected_status:
        return "status %d, expected %d" % (status, expected_status)
    if err.getvalue().split(":")[0] != stderr.split(":")[0]:
        return "error %r, expected %r" % (err.getvalue(), stderr)
    return None


def update(tool, script, base):
    done = subprocess.run([tool, script], capture_output=True, text=True, timeout=60)
    with open(base + ".jsonl", "w") as f:
        f.write(done.stdout)
    if done.returncode or done.stderr:
        with open(base + ".status", "w") as f:
            f.write("%d\n%s" % (done.returncode, done.stderr))
    elif os.path.exists(base + ".status"):
        os.remove(base + ".status")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("--update", action="store_true")
    args = parser.parse_args()
    scripts = sorted(glob.glob(os.path.join(HERE, "replays", "*.script")))
    if not scripts:
        print("no scripts in %s" % os.path.join(HERE, "replays"))
        return 1
    failures = 0
    for script in scripts:
        base = script[:-len(".script")]
        name = os.path.basename(base)
        if args.update:
            update(args.tool, script, base)
        for who, problem in (("tool", check_tool(args.tool, script, base)),
                             ("model", check_model(script, base))):
            if problem:
                failures += 1
                print("FAIL %s (%s): %s" % (name, who, problem))
    # A script file that cannot be read: one line naming it, status 2.
    missing = os.path.join(HERE, "replays", "no-such-file.script")
    status, stdout, stderr = run_tool(args.tool, missing)
    if status != 2 or missing not in stderr or stdout or not stderr.endswith("\n") \
            or stderr.count("\n") != 1 or "\r" in stderr:
        failures += 1
        print("FAIL unreadable script: status %d, stderr %r, stdout %r" % (
            status, stderr, stdout[:80]))
    print("%d golden replays, %d failures" % (len(scripts), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
