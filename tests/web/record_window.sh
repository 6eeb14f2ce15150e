#!/usr/bin/env bash
# A short game played by xdotool in the real window under a private Xvfb,
# recorded with --record; the replay test plays the recording in the page.
#   record_window.sh PUKONBO OUT
# About two seconds of keys, then the window is closed; the game may end by
# itself first (its box is then closed with Enter). Either way OUT holds a
# complete recording.
set -uo pipefail
GAME=$1 OUT=$2
HERE=$(cd "$(dirname "$0")/.." && pwd)
. "$HERE/xvfb.sh"
start_xvfb || exit 1
"$GAME" --record "$OUT" 2>"$SCRATCH/stderr" &
GAME_PID=$!
WIN=$(window_id "Pukonbo ver1.00" 10) || fail "no window for pukonbo --record"
xdotool keydown Right sleep 0.3 keyup Right keydown Up sleep 0.3 key z keyup Up \
  keydown Left sleep 0.5 keyup Left key z sleep 0.4 keydown Down sleep 0.3 keyup Down
if window_id "GAME OVER" 0 >/dev/null; then
  xdotool key Return
else
  kill "$GAME_PID"  # SIGTERM is a quit, as the close box is
fi
status=0
wait_exit "$GAME_PID" 5000 || status=$?
GAME_PID=""
[ $status -eq 0 ] || fail "pukonbo --record exited with status $status"
