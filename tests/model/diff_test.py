#!/usr/bin/env python3
"""Differential test: pukonbo-replay against the independent model.

    diff_test.py TOOL [--count N] [--first S] [--keep DIR]

Generates N random replay scripts (seeded, so every run is the same), runs
each through the tool and through the model (model.py, in this process) and
compares their outputs line by line as JSON objects, and their exit status.
On the first difference it prints the script, the line and the differing
fields, and exits 1.

The scripts are made to fire the rules often: draws of 0.07 turn the men,
0.5 and 0.6 start climbs and road changes, 0.99 and 0 fire nothing; arrows are
pressed and released at random, with Z, other keys and shift states mixed in.
"""

import argparse
import glob
import io
import json
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import model  # noqa: E402

ARROWS = [37, 38, 39, 40]
OTHER_KEYS = [0, 13, 16, 32, 36, 41, 65, 89, 91, 122, 255, 65535]
# Draws that matter: 1/15 <= r < 2/15 turns a man; r >= 1/2 climbs the bus
# and moves man 0; 1/3 <= r < 2/3 moves man 1.
FIRING = [0.07, 0.1, 0.13, 0.5, 0.6, 0.34, 0.66, 0.99, 0.0, 0.0666, 0.0667, 0.1333, 0.1334]


def draw_word(rng, pool):
    if rng.random() < 0.8:
        return repr(rng.choice(pool))
    return "%.6f" % rng.random()


def tick_draws(rng, p_climb, p_turn, p_road):
    """The seven draws of one tick, bus first, made to fire at the given rates."""
    words = ["0.5" if rng.random() < p_climb else rng.choice(["0.99", "0.2", "0"])]
    for _ in range(2):
        words.append(rng.choice(["0.07", "0.1"]) if rng.random() < p_turn else "0")
        words.append(rng.choice(["0.07", "0.1"]) if rng.random() < p_turn else "0.9")
        words.append(rng.choice(["0.5", "0.6"]) if rng.random() < p_road else "0.99")
    return words


# Lines near the edge of the format; the tool and the model must agree on
# which are accepted, and on the line that stops the script.
BAD_LINES = ["jump", "tick 0", "tick 2147483648", "tick 2 3", "tick +2", "tick 007", "draws 1.0",
             "draws 1", "draws 0.99999999999999999", "draws -0", "draws +0.5", "draws 5e-1",
             "draws .5", "draws 0.", "draws nan", "draws 0,5", "down 65536", "down 0x25", "down 037",
             "up 37 8", "up 37 -0", "seed -1", "seed 4294967296", "seed 4294967295", "draws",
             "trace", "trace maybe", "state now", "TICK", "down", "up", "tick 2 # two",
             "tick\r", "tick\x0b", "\ttick \t 2\t", "  # indented comment", "\t"]


# Walks that bring the player onto the men's roads early, so that bananas
# fall where the men walk: (128, 0) on man 1's road, (128, 128) on man 0's.
PREFIXES = [
    [],
    ["down 37", "tick 2", "down 38", "tick 24", "up 38"],
    ["down 37", "tick 2", "down 38", "tick 8", "up 38"],
    ["down 37", "tick 2", "down 38", "tick 8", "up 38", "down 39", "tick 4", "up 39"],
]


def golden_openings():
    """The golden replays that run to their end: each steers the game into a
    rare situation (both men at the banana, a bus on the top road...), a good
    place to start random play from."""
    found = []
    for path in sorted(glob.glob(os.path.join(HERE, "..", "replays", "*.script"))):
        with open(path) as f:
            lines = f.read().splitlines()
        if not os.path.exists(path[:-len(".script")] + ".status"):
            found.append(lines)
    return found


GOLDEN = golden_openings()


def make_script(index):
    rng = random.Random(index)
    lines = ["# random script %d" % index]
    if GOLDEN and rng.random() < 0.3:
        opening = rng.choice(GOLDEN)
        lines += opening[:rng.randint(len(opening) // 2, len(opening))]
    else:
        lines += rng.choice(PREFIXES)
    if rng.random() < 0.4:
        return make_long_script(rng, lines)
    # Each script has its own taste, so some are busy with men, some with
    # steering, some run the seeded generator for a long time.
    pool = rng.sample(FIRING, rng.randint(2, len(FIRING)))
    p_key = rng.uniform(0.1, 0.6)
    p_draws = rng.uniform(0.0, 0.5)
    max_ticks = rng.choice([3, 10, 40, 120])
    if rng.random() < 0.7:
        lines.append("trace on")
    if rng.random() < 0.5:
        lines.append("seed %d" % rng.choice([0, 1, 5489, 2**32 - 1, rng.randrange(2**32)]))
    if rng.random() < 0.2:
        lines.append("state")
    for _ in range(rng.randint(5, 60)):
        roll = rng.random()
        if roll < p_key:
            kind = rng.random()
            if kind < 0.55:
                code = rng.choice(ARROWS)
            elif kind < 0.8:
                code = 90
            else:
                code = rng.choice(OTHER_KEYS)
            verb = "down" if rng.random() < 0.7 else "up"
            words = [verb, str(code)]
            if rng.random() < 0.2:
                words.append(str(rng.randint(0, 7)))
            lines.append(" ".join(words))
        elif roll < p_key + p_draws:
            words = [draw_word(rng, pool) for _ in range(rng.randint(1, 20))]
            lines.append("draws " + " ".join(words))
        else:
            n = rng.randint(1, max_ticks)
            lines.append("tick" if n == 1 and rng.random() < 0.5 else "tick %d" % n)
        extra = rng.random()
        if extra < 0.05:
            lines.append("state")
        elif extra < 0.07:
            lines.append("trace %s" % rng.choice(["on", "off"]))
        elif extra < 0.08:
            lines.append("seed %d" % rng.randrange(2**32))
        elif extra < 0.09:
            lines.append("")
    lines.append("state")
    if rng.random() < 0.15:
        lines.append(rng.choice(BAD_LINES))
        lines.append("state")
    return "\n".join(lines) + "\n"


def make_long_script(rng, lines):
    """A long game fed a tick's draws at a time: buses arrive, men follow them
    down to the entry lane, the player lays the banana in their way."""
    p_climb = rng.uniform(0.2, 1.0)
    p_turn = rng.uniform(0.0, 0.3)
    p_road = rng.uniform(0.0, 1.0)
    lines.append("trace on" if rng.random() < 0.5 else "trace off")
    for _ in range(rng.randint(20, 80)):
        roll = rng.random()
        if roll < 0.25:
            code = rng.choice(ARROWS + [90, 90, 90])
            lines.append("%s %d" % ("down" if rng.random() < 0.75 else "up", code))
        elif roll < 0.3:
            # A change of mood: the bus lingers on the entry lane, men settle.
            p_climb = rng.uniform(0.02, 1.0)
            p_road = rng.uniform(0.0, 1.0)
        else:
            n = rng.randint(1, 30)
            for _ in range(n):
                lines.append("draws " + " ".join(tick_draws(rng, p_climb, p_turn, p_road)))
            lines.append("tick %d" % n)
        if rng.random() < 0.1:
            lines.append("state")
    lines.append("state")
    return "\n".join(lines) + "\n"


def first_field_difference(a, b, path=""):
    if isinstance(a, dict) and isinstance(b, dict):
        for key in list(a) + [k for k in b if k not in a]:
            if key not in a or key not in b:
                return "%s.%s: tool %s, model %s" % (path, key, a.get(key, "<missing>"),
                                                     b.get(key, "<missing>"))
            found = first_field_difference(a[key], b[key], "%s.%s" % (path, key))
            if found:
                return found
        return None
    if isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        for k, (x, y) in enumerate(zip(a, b)):
            found = first_field_difference(x, y, "%s[%d]" % (path, k))
            if found:
                return found
        return None
    if a != b or type(a) is not type(b):
        return "%s: tool %s, model %s" % (path or "line", json.dumps(a), json.dumps(b))
    return None


def compare(tool, script):
    """Returns None when the tool and the model agree, else a description."""
    done = subprocess.run([tool, "-"], input=script, capture_output=True, text=True, timeout=60)
    out, err = io.StringIO(), io.StringIO()
    status = model.run(model.script_lines(script), out, err)
    tool_lines = done.stdout.splitlines()
    model_lines = out.getvalue().splitlines()
    for number, (t, m) in enumerate(zip(tool_lines, model_lines), 1):
        try:
            tj = json.loads(t)
        except ValueError:
            return "output line %d: the tool printed no JSON: %s" % (number, t)
        mj = json.loads(m)
        if tj != mj:
            where = tj.get("tick", tj.get("gameover", {}).get("tick"))
            return "output line %d (tick %s) differs: %s" % (number, where,
                                                             first_field_difference(tj, mj))
    if len(tool_lines) != len(model_lines):
        return "the tool printed %d lines, the model %d" % (len(tool_lines), len(model_lines))
    if done.returncode != status:
        return "exit status: tool %d, model %d (tool stderr: %s)" % (done.returncode, status,
                                                                     done.stderr.strip())
    # Both reject the same line; the reasons may be worded differently.
    tool_where = done.stderr.split(":")[0] if status else ""
    model_where = err.getvalue().split(":")[0] if status else ""
    if tool_where != model_where:
        return "error: tool '%s', model '%s'" % (done.stderr.strip(), err.getvalue().strip())
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--keep", help="write every script into this directory")
    args = parser.parse_args()
    ticks = 0
    for index in range(args.first, args.first + args.count):
        script = make_script(index)
        if args.keep:
            with open(os.path.join(args.keep, "random%04d.script" % index), "w") as f:
                f.write(script)
        problem = compare(args.tool, script)
        if problem:
            sys.stdout.write("script %d: %s\n--- script ---\n%s" % (index, problem, script))
            return 1
        ticks += sum(int(w[1]) if len(w) > 1 else 1
                     for w in (line.split() for line in script.splitlines()) if w and w[0] == "tick"
                     and (len(w) == 1 or w[1].isdigit()))
    print("%d random scripts, about %d ticks: the tool and the model agree" % (args.count, ticks))
    return 0


if __name__ == "__main__":
    sys.exit(main())
