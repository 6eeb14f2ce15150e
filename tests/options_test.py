#!/usr/bin/env python3
"""The game's command line as a table: arguments, exit status, standard
output and standard error. Every row runs without a display, so an accepted
command line shows as the "no display" refusal (status 1), after the options
were read; a refused one never gets that far.

    options_test.py PUKONBO VERSION
"""

import base64
import os
import re
import subprocess
import sys
import tempfile
import zlib

GAME, VERSION = sys.argv[1], sys.argv[2]
TRY = "Try 'pukonbo --help' for more information.\n"
NO_DISPLAY = "pukonbo: cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"


def fault(line):
    return "pukonbo: " + line + "\n" + TRY


def main():
    tmp = tempfile.mkdtemp()
    good = os.path.join(tmp, "good.script")
    with open(good, "w") as f:
        f.write("# a walk\nseed 7\ndown 39\ntick 5\nup 39\n")
    bad = os.path.join(tmp, "bad.script")
    with open(bad, "w") as f:
        f.write("tick 3\njump 2\n")
    kept = os.path.join(tmp, "kept.rec")
    with open(kept, "w") as f:
        f.write("an older recording\n")
    new = os.path.join(tmp, "new.rec")
    # The good script as a link: raw DEFLATE in base64url without padding.
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    with open(good, "rb") as f:
        packed = packer.compress(f.read()) + packer.flush()
    link = "https://pukonbo.example/#r=" + base64.urlsafe_b64encode(packed).decode().rstrip("=")
    usage = re.compile(r"^Usage: pukonbo \[OPTION\]\.\.\.\n(.*\n)*.*--record FILE.*\n(.*\n)*.*replaced")

    # args, status, stdout (string, or a regex), stderr
    rows = [
        (["--help"], 0, usage, ""),
        (["--he"], 0, usage, ""),  # any unambiguous prefix
        (["--help", "--bogus"], 0, usage, ""),  # read left to right
        (["--version"], 0, "pukonbo " + VERSION + "\n", ""),
        (["--bogus"], 2, "", fault("unknown option '--bogus'")),
        (["--bogus", "--help"], 2, "", fault("unknown option '--bogus'")),
        (["-h"], 2, "", fault("unknown option '-h'")),
        (["game.rec"], 2, "", fault("unexpected argument 'game.rec'")),
        (["--", "--help"], 2, "", fault("unexpected argument '--help'")),
        (["--scale"], 2, "", fault("option '--scale' needs a value")),
        (["--scale", "--fullscreen"], 2, "", fault("option '--scale' needs a value")),
        (["--scale", "0"], 2, "", fault("--scale takes a whole number from 1 to 8, not '0'")),
        (["--scale=9"], 2, "", fault("--scale takes a whole number from 1 to 8, not '9'")),
        (["--scale", "2.5"], 2, "", fault("--scale takes a whole number from 1 to 8, not '2.5'")),
        (["--scale="], 2, "", fault("--scale takes a whole number from 1 to 8, not ''")),
        (["--fullscreen=yes"], 2, "", fault("option '--fullscreen' takes no value")),
        (["--record"], 2, "", fault("option '--record' needs a value")),
        (["--record="], 2, "", fault("option '--record' needs a file name")),
        (["--record", new, "--play", good], 2, "", fault("--record and --play cannot be used together")),
        (["--record", tmp + "/no/such/dir/game.rec"], 2, "",
         "pukonbo: cannot write the recording " + tmp + "/no/such/dir/game.rec: No such file or directory\n"),
        (["--record", tmp], 2, "", "pukonbo: cannot write the recording " + tmp + ": Is a directory\n"),
        (["--play", tmp + "/missing"], 2, "", "pukonbo: cannot read " + tmp + "/missing: No such file or directory\n"),
        (["--play", tmp], 2, "", "pukonbo: cannot read " + tmp + ": Is a directory\n"),
        (["--play", bad], 2, "", "pukonbo: " + bad + ": line 2: unknown command 'jump'\n"),
        # A watched replay's options; "past the end" in the link's words.
        (["--play", good, "--from", "x"], 2, "", fault("--from takes a tick, a whole number from 0, not 'x'")),
        (["--play", good, "--from=-1"], 2, "", fault("--from takes a tick, a whole number from 0, not '-1'")),
        (["--play", good, "--from", "6"], 2, "", "pukonbo: --from 6 is past the end, tick 5\n"),
        (["--play", good, "--speed", "3"], 2, "", fault("--speed takes 1/4, 1/2, 1, 2, 4 or 8, not '3'")),
        (["--play", good, "--speed=16x"], 2, "", fault("--speed takes 1/4, 1/2, 1, 2, 4 or 8, not '16x'")),
        (["--play", good, "--paused=yes"], 2, "", fault("option '--paused' takes no value")),
        (["--from", "0"], 2, "", fault("--from, --speed and --paused go with --play")),
        (["--paused", "--record", new], 2, "", fault("--from, --speed and --paused go with --play")),
        (["--play", "#r=ab$c"], 2, "", "pukonbo: bad replay link: it is not base64url after #r=\n"),
        (["--play", link + "&t=6"], 2, "", "pukonbo: bad replay link: &t=6 is past the end, tick 5\n"),
        (["--play", link + "&t=x"], 2, "", "pukonbo: bad replay link: &t= takes a tick, not 'x'\n"),
        # Accepted: the options are read, then the missing display stops the game.
        (["--scale", "8", "--fullscreen"], 1, "", NO_DISPLAY),
        (["--scale=1", "--full"], 1, "", NO_DISPLAY),
        (["--play", good, "--fullscreen"], 1, "", NO_DISPLAY),
        (["--play", good, "--from", "5", "--speed", "1/4", "--paused"], 1, "", NO_DISPLAY),
        (["--play", good, "--speed=0.5x", "--from=0"], 1, "", NO_DISPLAY),
        (["--play", link + "&t=3"], 1, "", NO_DISPLAY),
        (["--play", link, "--from", "5"], 1, "", NO_DISPLAY),
        (["--record", new], 1, "", NO_DISPLAY),
        (["--record=" + kept], 1, "", NO_DISPLAY),
    ]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    failures = 0
    for args, status, out, err in rows:
        run = subprocess.run([GAME] + args, capture_output=True, text=True, env=env, timeout=30)
        out_ok = out.match(run.stdout) if hasattr(out, "match") else run.stdout == out
        if run.returncode != status or not out_ok or run.stderr != err:
            failures += 1
            print(f"FAIL: pukonbo {' '.join(args)}\n  status {run.returncode}, expected {status}"
                  f"\n  stdout {run.stdout!r}\n  stderr {run.stderr!r}\n  expected stderr {err!r}")
    # A game that never started leaves the files as they were.
    if os.path.exists(new):
        failures += 1
        print("FAIL: --record created a file for a game that never started")
    with open(kept) as f:
        if f.read() != "an older recording\n":
            failures += 1
            print("FAIL: --record emptied an existing file for a game that never started")
    # Help fits a terminal.
    helptext = subprocess.run([GAME, "--help"], capture_output=True, text=True).stdout
    long_lines = [line for line in helptext.splitlines() if len(line) > 79]
    if long_lines:
        failures += 1
        print("FAIL: --help lines over 79 columns:", long_lines)
    if failures:
        sys.exit(1)
    print(f"options: {len(rows)} command lines as expected")


main()
