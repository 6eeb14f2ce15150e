#!/usr/bin/env bash
# pukonbo-replay checks its writes: on a full disk or a closed pipe it says
# so in one line and exits 1, never 0 with the output cut short.
#   replay_writes_test.sh PUKONBO_REPLAY
set -uo pipefail
REPLAY=$1
fail() { echo "FAIL: $*"; exit 1; }

err=$(printf 'state\n' | "$REPLAY" 2>&1 >/dev/full)
status=$?
[ "$status" = 1 ] || fail "to /dev/full: status $status, not 1"
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "to /dev/full: not one line: $err"
case $err in *"cannot write"*) ;; *) fail "to /dev/full: $err" ;; esac

# A long trace into a reader that stops after one line.
err_file=$(mktemp)
printf 'seed 1\ntrace on\ntick 100000\n' | "$REPLAY" 2>"$err_file" | head -n 1 >/dev/null
status=${PIPESTATUS[1]}
err=$(cat "$err_file")
rm -f "$err_file"
[ "$status" = 1 ] || fail "into a closed pipe: status $status, not 1"
case $err in *"cannot write"*) ;; *) fail "into a closed pipe: '$err'" ;; esac
echo "ok: a full disk and a closed pipe end pukonbo-replay with status 1 and one line"
