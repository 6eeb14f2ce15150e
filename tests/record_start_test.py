#!/usr/bin/env python3
"""--record at the start of a game, with no display needed (SDL's dummy
driver opens the window):
- a write that fails where the game starts it (a file size limit of 0):
  status 2 and one line, as for any unusable FILE; no file left behind that
  the game created, and an old recording left as it was, byte for byte;
- a game that starts replaces the old recording whole, keeping its mode and
  the symbolic link it was named by; and only once the new one can be
  played (its header, seed and first tick): a game killed at the moment the
  old one gives way leaves a recording that plays, never a header alone;
- a FIFO is opened once, when the game starts, so that its reader gets one
  recording; and a game stuck opening a FIFO nobody reads ends at the
  second of two terminate signals, with that signal;
- a name that leads to an open descriptor (/dev/fd/1) is written into that
  descriptor, never replaced, so what the shell writes there before and
  after the game stays;
- a name as long as the folder takes (250, 255 bytes) is recorded;
- someone else's writable file in a sticky folder (/tmp), which the player
  may not replace, is written in place from the start: the game never fails
  once it has begun (needs root, to act as another user).

    record_start_test.py PUKONBO
"""

import os
import platform
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

GAME = sys.argv[1]
ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
ENV["SDL_VIDEODRIVER"] = "dummy"
HEADER = b"# pukonbo "
failures = []


def no_room():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # the write fails instead
    resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))


def wait_for(check, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if check():
            return True
        time.sleep(0.02)
    return check()


def cannot_start(work):
    path = os.path.join(work, "new.rec")
    old = os.path.join(work, "old.rec")
    with open(old, "w") as f:
        f.write("keep\n")
    os.chmod(old, 0o640)
    link = os.path.join(work, "link.rec")
    os.symlink("old.rec", link)
    for name, target in ((path, path), (old, old), (link, old)):
        run = subprocess.run([GAME, "--record", name], env=ENV, preexec_fn=no_room,
                             capture_output=True, text=True, timeout=30)
        expected = "pukonbo: cannot write the recording " + name + ": File too large\n"
        what = "--record %s that cannot write at the start" % os.path.basename(name)
        if run.returncode != 2:
            failures.append("%s: status %d, not 2" % (what, run.returncode))
        if run.stderr != expected:
            failures.append("%s: stderr %r, not %r" % (what, run.stderr, expected))
        if target == path and os.path.exists(path):
            failures.append(what + ": the file it created is still there")
        if target == old:
            with open(old, "rb") as f:
                kept = f.read()
            if kept != b"keep\n":
                failures.append("%s: the old recording now holds %r" % (what, kept[:80]))
    left = sorted(set(os.listdir(work)) - {"old.rec", "link.rec"})
    if left:
        failures.append("a failed start left files behind: %s" % left)


def replaces(work):
    old = os.path.join(work, "old.rec")
    link = os.path.join(work, "link.rec")
    game = subprocess.Popen([GAME, "--record", link], env=ENV, stderr=subprocess.PIPE)
    started = wait_for(lambda: open(old, "rb").read().startswith(HEADER), 20)
    game.send_signal(signal.SIGTERM)
    err = game.communicate(timeout=20)[1]
    if not started:
        failures.append("the old recording was never replaced by the new game's")
    if game.returncode != 0 or err:
        failures.append("a recorded game ended by SIGTERM: status %d, %r" % (game.returncode, err))
    if not os.path.islink(link) or os.readlink(link) != "old.rec":
        failures.append("the symbolic link the recording was named by is gone")
    mode = stat.S_IMODE(os.stat(old).st_mode)
    if mode != 0o640:
        failures.append("the new recording has mode %o, not the old one's 640" % mode)
    with open(old, "rb") as f:
        text = f.read()
    if not text.startswith(HEADER) or not text.endswith(b"\n") or b"keep" in text:
        failures.append("the new recording is not whole: %r" % text[-80:])


# SIGKILL the moment the old recording is no longer there as it was: the
# file then at its name is the old one or a playable replay, with a tick.
def killed_as_it_is_replaced(work):
    old = os.path.join(work, "killed.rec")
    with open(old, "wb") as f:
        f.write(b"keep\n")
    inode = os.stat(old).st_ino
    game = subprocess.Popen([GAME, "--record", old], env=ENV, stderr=subprocess.DEVNULL)

    def replaced():
        return os.stat(old).st_ino != inode or game.poll() is not None
    deadline = time.monotonic() + 20
    while not replaced() and time.monotonic() < deadline:
        pass  # no sleep: the kill must come at once
    game.kill()
    game.wait()
    with open(old, "rb") as f:
        text = f.read()
    lines = text.split(b"\n")
    playable = text.startswith(HEADER) and any(
        line.startswith(b"seed ") for line in lines) and any(
        line == b"tick" or line.startswith(b"tick ") for line in lines)
    if text != b"keep\n" and not playable:
        failures.append("a game killed as its recording took the old one's place left %r, "
                        "which does not play" % text[:200])
    if os.stat(old).st_ino == inode:
        failures.append("the old recording was never replaced")
    os.remove(old)


# Whether a thread of process pid sleeps in the kernel opening a FIFO that
# has no reader yet: where the kernel names it (wchan), or else a thread
# asleep in open/openat with the FIFO's name not yet among its files.
OPEN_CALLS = {"x86_64": ("2", "257"), "aarch64": ("56",)}.get(platform.machine(), ())


def opening_fifo(pid, path):
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return False
    for task in tasks:
        at = "/proc/%d/task/%s/" % (pid, task)
        try:
            with open(at + "wchan") as f:
                if f.read().strip() in ("wait_for_partner", "fifo_open"):
                    return True
            with open(at + "syscall") as f:
                call = f.read().split()
            with open(at + "stat") as f:
                asleep = f.read().rsplit(")", 1)[1].split()[0] == "S"
            if asleep and call and call[0] in OPEN_CALLS and not holds(pid, path):
                return True
        except (OSError, IndexError):
            pass
    return False


# Whether process pid holds path open.
def holds(pid, path):
    fds = "/proc/%d/fd" % pid
    try:
        return any(os.readlink(os.path.join(fds, fd)) == path for fd in os.listdir(fds))
    except OSError:
        return False


# Sends signal number to game and returns once a thread of it has taken it
# (it is no longer pending), so that a later signal is a second one.
def signal_taken(game, number):
    game.send_signal(number)
    bit = 1 << (number - 1)

    def taken():
        try:
            with open("/proc/%d/status" % game.pid) as f:
                pending = [int(line.split()[1], 16) for line in f
                           if line.startswith(("SigPnd:", "ShdPnd:"))]
        except OSError:
            return True  # it has ended
        return not any(p & bit for p in pending)
    return wait_for(taken, 20)


def fifo(work):
    path = os.path.join(work, "game.fifo")
    os.mkfifo(path)
    # A reader that comes late gets the whole recording, header first.
    game = subprocess.Popen([GAME, "--record", path], env=ENV, stderr=subprocess.PIPE)
    if not wait_for(lambda: opening_fifo(game.pid, path), 20):
        failures.append("a game recording into a FIFO never waited for its reader")
    got = []
    reader = threading.Thread(target=lambda: got.append(open(path, "rb").read()))
    reader.start()
    if not wait_for(lambda: holds(game.pid, path), 20):
        failures.append("a game recording into a FIFO never opened it once read")
    game.send_signal(signal.SIGTERM)
    err = game.communicate(timeout=20)[1]
    reader.join(20)
    if game.returncode != 0 or err:
        failures.append("a game recorded into a FIFO: status %d, %r" % (game.returncode, err))
    if not got or not got[0].startswith(HEADER) or not got[0].endswith(b"\n"):
        failures.append("the FIFO's reader got %r, not one whole recording" % (got[:1],))

    # Nobody reads: the game waits to open it. One SIGTERM is a request to
    # end, which it cannot act on there; the second ends it at once.
    game = subprocess.Popen([GAME, "--record", path], env=ENV, stderr=subprocess.PIPE)
    if not wait_for(lambda: opening_fifo(game.pid, path), 20):
        failures.append("a game recording into a FIFO nobody reads never waited to open it")
    signal_taken(game, signal.SIGTERM)
    # A second signal within 100 ms of the first is the same request twice.
    time.sleep(0.3)
    game.send_signal(signal.SIGTERM)
    try:
        game.wait(timeout=10)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
        failures.append("a game waiting on a FIFO ignored two SIGTERMs")
        return
    if game.returncode != -signal.SIGTERM:
        failures.append("two SIGTERMs ended a game waiting on a FIFO with status %d, not by "
                        "SIGTERM" % game.returncode)


# A game recording to name, ended by SIGTERM once the recording's header is
# in the file check: whether it got there, the status and standard error.
def record_until_written(name, check, stdout=None):
    game = subprocess.Popen([GAME, "--record", name], env=ENV, stdout=stdout,
                            stderr=subprocess.PIPE)
    started = wait_for(lambda: os.path.exists(check) and HEADER in open(check, "rb").read(), 20)
    game.send_signal(signal.SIGTERM)
    err = game.communicate(timeout=20)[1]
    return started, game.returncode, err


def descriptors(work):
    # ( echo before; pukonbo --record /dev/fd/1; echo after ) >> log.txt
    for name in ("/dev/fd/1", "/proc/self/fd/1", "/dev/stdout"):
        log = os.path.join(work, "log.txt")
        with open(log, "wb") as f:
            f.write(b"before\n")
        inode = os.stat(log).st_ino
        with open(log, "ab", buffering=0) as out:
            started, status, err = record_until_written(name, log, stdout=out)
            out.write(b"after\n")
        with open(log, "rb") as f:
            text = f.read()
        what = "--record %s into >> log.txt" % name
        if not started or status != 0 or err:
            failures.append("%s: status %d, %r" % (what, status, err))
        if os.stat(log).st_ino != inode:
            failures.append(what + ": log.txt was replaced, not written into")
        if not text.startswith(b"before\n" + HEADER) or not text.endswith(b"\nafter\n"):
            failures.append("%s: log.txt holds %r ... %r" % (what, text[:40], text[-40:]))
        os.remove(log)


def long_names(work):
    for length in (250, 255):
        name = os.path.join(work, "g" * (length - 4) + ".rec")
        started, status, err = record_until_written(name, name)
        what = "--record with a name of %d bytes" % length
        if not started or status != 0 or err:
            failures.append("%s: status %d, %r" % (what, status, err))
        elif not open(name, "rb").read().endswith(b"\n"):
            failures.append(what + ": the recording is not whole")
        if os.path.exists(name):
            os.remove(name)


def sticky(work):
    if os.geteuid() != 0:
        print("skip: the sticky folder case acts as another user, which needs root")
        return
    # The game copied where user nobody can run it, whatever folder it was
    # built in.
    os.chmod(work, 0o755)
    game_copy = os.path.join(work, "pukonbo")
    shutil.copy(GAME, game_copy)
    shared = os.path.join(work, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    path = os.path.join(shared, "game.rec")
    with open(path, "w") as f:
        f.write("keep\n")
    os.chown(path, 1234, 1234)
    os.chmod(path, 0o666)
    inode = os.stat(path).st_ino

    def as_nobody():
        os.setgroups([])
        os.setresgid(65534, 65534, 65534)
        os.setresuid(65534, 65534, 65534)

    game = subprocess.Popen([game_copy, "--record", path], env=ENV, stderr=subprocess.PIPE,
                            preexec_fn=as_nobody)
    started = wait_for(lambda: game.poll() is not None or HEADER in open(path, "rb").read(), 20)
    if game.poll() is None:
        game.send_signal(signal.SIGTERM)
    err = game.communicate(timeout=20)[1]
    what = "nobody's --record over another user's file in a sticky folder"
    if not started or game.returncode != 0 or err:
        failures.append("%s: status %d, %r" % (what, game.returncode, err))
    after = os.stat(path)
    if after.st_ino != inode or after.st_uid != 1234:
        failures.append(what + ": the file was replaced, not written in place")
    with open(path, "rb") as f:
        text = f.read()
    if not text.startswith(HEADER) or not text.endswith(b"\n"):
        failures.append("%s: the file holds %r" % (what, text[-80:]))
    left = sorted(set(os.listdir(shared)) - {"game.rec"})
    if left:
        failures.append("%s: files left beside it: %s" % (what, left))
    shutil.rmtree(shared)
    os.remove(game_copy)


def main():
    work = tempfile.mkdtemp()
    cannot_start(work)
    replaces(work)
    killed_as_it_is_replaced(work)
    fifo(work)
    for f in os.listdir(work):
        os.remove(os.path.join(work, f))
    descriptors(work)
    long_names(work)
    sticky(work)
    left = os.listdir(work)
    if left:
        failures.append("files left behind: %s" % left)
    for f in failures:
        print("FAIL:", f)
    if failures:
        sys.exit(1)
    print("ok: a failed start leaves the old recording whole; a started game replaces it with "
          "its mode and link; a FIFO is opened once, and two SIGTERMs end a game stuck on it; "
          "/dev/fd/1 is written into; names of 250 and 255 bytes are recorded; someone else's file in a sticky folder is "
          "written in place")


main()
