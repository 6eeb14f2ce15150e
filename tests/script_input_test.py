#!/usr/bin/env python3
"""What the window's --play and pukonbo-replay take in: an endless device, a
file over 16 MB, a long first line after a byte-order mark, a file saved
with a byte-order mark and CRLF, a bad line with a C1 control byte. Refusals are one line and status 2, before the
window opens; the time limits only tell a refusal from a hang.

    script_input_test.py PUKONBO PUKONBO_REPLAY
"""

import os
import subprocess
import sys
import tempfile

GAME, REPLAY = sys.argv[1:3]
ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
ENV["SDL_VIDEODRIVER"] = "dummy"
failures = []


def run(args, stdin=subprocess.DEVNULL, shell=False):
    try:
        return subprocess.run(args, stdin=stdin, env=ENV, capture_output=True, timeout=60,
                              shell=shell)
    except subprocess.TimeoutExpired as e:  # it took the file and played it
        return subprocess.CompletedProcess(args, -1, e.stdout or b"", e.stderr or b"")


def refused(what, result, ends_with):
    err = result.stderr.decode("utf-8", "replace")
    if result.returncode != 2 or err.count("\n") != 1 or not err.endswith(ends_with + "\n"):
        failures.append("%s: status %d, stderr %r; expected status 2 and one line ending %r"
                        % (what, result.returncode, err[:300], ends_with))


work = tempfile.mkdtemp()
big = os.path.join(work, "big.txt")
with open(big, "w") as f:
    line = "# a comment, one of many, 17 MB of them\n"
    f.write(line * (17 * 1000 * 1000 // len(line)))

# --- Endless and huge ------------------------------------------------------
too_long = "line 1: longer than 65536 bytes"
too_large = "not a replay: it is larger than 16 MB"
refused("pukonbo --play /dev/zero", run([GAME, "--play", "/dev/zero"]), "/dev/zero: " + too_long)
refused("pukonbo-replay /dev/zero", run([REPLAY, "/dev/zero"]), too_long)
with open("/dev/zero", "rb") as zero:
    refused("pukonbo-replay < /dev/zero", run([REPLAY], stdin=zero), too_long)
refused("pukonbo --play of 17 MB", run([GAME, "--play", big]), big + ": " + too_large)
refused("pukonbo-replay of 17 MB", run([REPLAY, big]), big + ": " + too_large)
with open(big, "rb") as f:
    refused("pukonbo-replay < 17 MB", run([REPLAY], stdin=f), "standard input: " + too_large)
refused("17 MB piped into pukonbo-replay", run("cat '%s' | '%s'" % (big, REPLAY), shell=True),
        too_large)
refused("17 MB piped into pukonbo --play", run("cat '%s' | '%s' --play /dev/stdin" % (big, GAME),
                                               shell=True), "/dev/stdin: " + too_large)
os.remove(big)

# --- A byte-order mark does not let a long first line through ---------------
# The mark is not counted, nor is the line cut to pass: every way in refuses it.
long_first = os.path.join(work, "long-first.txt")
with open(long_first, "wb") as f:
    f.write(b"\xef\xbb\xbf#" + b"x" * 99999 + b"\nseed 7\ntick 5\nstate\n")
with open(long_first, "rb") as f:
    ways = (("pukonbo-replay FILE", run([REPLAY, long_first])),
            ("pukonbo-replay < FILE", run([REPLAY], stdin=f)),
            ("FILE piped into pukonbo-replay", run("cat '%s' | '%s'" % (long_first, REPLAY), shell=True)),
            ("pukonbo --play FILE", run([GAME, "--play", long_first])))
    for what, result in ways:
        refused(what + " with a mark and a long first line", result, too_long)

# --- A byte-order mark and CRLF read as the plain file ------------------------
plain = "# walk\nseed 7\ndown 39\ntick 40\nup 39\nstate\n"
paths = {}
for name, text in (("plain", plain.encode()),
                   ("bom", b"\xef\xbb\xbf" + plain.replace("\n", "\r\n").encode())):
    paths[name] = os.path.join(work, name + ".txt")
    with open(paths[name], "wb") as f:
        f.write(text)
outs = [run([REPLAY, paths[n]]) for n in ("plain", "bom")]
if outs[1].returncode != 0 or outs[1].stderr or outs[1].stdout != outs[0].stdout or not outs[0].stdout:
    failures.append("pukonbo-replay reads a byte-order mark and CRLF differently: status %d, %r"
                    % (outs[1].returncode, outs[1].stderr))
# The window's reader: the mark and the line ends pass, and line 3 is the bad one.
bad = os.path.join(work, "bad.txt")
with open(bad, "wb") as f:
    f.write(b"\xef\xbb\xbfseed 7\r\ntick 2\r\nfly\r\n")
refused("pukonbo --play with a byte-order mark", run([GAME, "--play", bad]),
        bad + ": line 3: unknown command 'fly'")

# --- A C1 control byte is shown escaped ------------------------------------------
with open(bad, "wb") as f:
    f.write(b"tick\njump\xc2\x9b" b"31m\n")
for what, result in (("pukonbo --play", run([GAME, "--play", bad])),
                     ("pukonbo-replay", run([REPLAY, bad]))):
    refused(what + " of a C1 byte", result, "line 2: unknown command 'jump\\xc2\\x9b31m'")
    if b"\x9b" in result.stderr:
        failures.append(what + ": the C1 byte reached the terminal raw")

# --- A NUL is refused by every reader, whatever line holds it ----------------
binary = "not a replay: it holds binary data"
nul_files = {"a NUL in a comment": b"# a\0b\ntick\nstate\n",
             "65535 NULs after # and CRLF": b"#" + b"\0" * 65535 + b"\r\ntick\nstate\n"}
for what, text in nul_files.items():
    path = os.path.join(work, "nul.txt")
    with open(path, "wb") as f:
        f.write(text)
    with open(path, "rb") as f:
        for way, result in (("pukonbo-replay FILE", run([REPLAY, path])),
                            ("piped into pukonbo-replay", run([REPLAY], stdin=f)),
                            ("pukonbo --play FILE", run([GAME, "--play", path]))):
            refused("%s: %s" % (way, what), result, binary)
            if result.stdout:
                failures.append("%s: %s printed %r" % (way, what, result.stdout[:80]))

# --- The tool's own words ----------------------------------------------------
result = run([REPLAY, "--help"])
if result.returncode != 0 or not result.stdout.startswith(b"Usage: pukonbo-replay [SCRIPT | LINK]\n") \
        or result.stderr:
    failures.append("pukonbo-replay --help: status %d, %r, %r"
                    % (result.returncode, result.stdout[:80], result.stderr))
result = run([REPLAY, "--version"])
if result.returncode != 0 or not result.stdout.startswith(b"pukonbo-replay ") or result.stderr:
    failures.append("pukonbo-replay --version: status %d, %r" % (result.returncode, result.stdout))
refused("pukonbo-replay of a folder", run([REPLAY, work]),
        "cannot read %s: Is a directory" % work)
# Output that cannot be written (a full disk): status 1 and a line, from
# both programs' --help and --version.
with open("/dev/full", "wb") as full:
    for args in ([REPLAY, "--help"], [REPLAY, "--version"], [GAME, "--help"], [GAME, "--version"]):
        result = subprocess.run(args, stdout=full, stderr=subprocess.PIPE, env=ENV, timeout=60)
        if result.returncode != 1 or result.stderr.count(b"\n") != 1:
            failures.append("%s > /dev/full: status %d, %r"
                            % (" ".join(args[1:]), result.returncode, result.stderr))

for f in failures:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print("ok: /dev/zero, 17 MB and a long first line after a byte-order mark refused in one line; "
      "a byte-order mark and CRLF read as the plain file; a C1 byte shown escaped; a NUL "
      "refused by every reader; the tool's --help, --version and a folder in words")
