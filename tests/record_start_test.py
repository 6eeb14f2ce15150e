#!/usr/bin/env python3
"""--record that fails once the window is open, where the game starts it:
status 2 and one line, as for any unusable FILE, and no file left behind
that the game created. No display needed: SDL's dummy driver opens the
window, and a file size limit of 0 makes the first write fail (creating
the file still works).

    record_start_test.py PUKONBO
"""

import os
import resource
import signal
import subprocess
import sys
import tempfile

GAME = sys.argv[1]


def no_room():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # the write fails instead
    resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))


def main():
    path = os.path.join(tempfile.mkdtemp(), "new.rec")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["SDL_VIDEODRIVER"] = "dummy"
    run = subprocess.run([GAME, "--record", path], env=env, preexec_fn=no_room,
                         capture_output=True, text=True, timeout=30)
    expected = "pukonbo: cannot write the recording " + path + ": File too large\n"
    failures = []
    if run.returncode != 2:
        failures.append("status %d, not 2" % run.returncode)
    if run.stderr != expected:
        failures.append("stderr %r, not %r" % (run.stderr, expected))
    if os.path.exists(path):
        failures.append("the file it created is still there")
    for f in failures:
        print("FAIL: --record that cannot write at the start:", f)
    if failures:
        sys.exit(1)
    print("ok: --record that cannot write at the start exits 2 and leaves nothing new")


main()
