#!/usr/bin/env bash
# A replay watched in the real window under Xvfb: after each seek, step and
# jump, by option, link and key, the caption says the tick and the frame
# places the sprites where pukonbo-replay's state line of that very tick
# does; the end seeked to is the end played through, box and all.
#   watch_test.sh PUKONBO PUKONBO_REPLAY
set -uo pipefail
GAME=$1 REPLAY=$2
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/xvfb.sh"
start_xvfb || exit 1

# A game of 1107 ticks that ends with its box (SCORE 1); the state of every
# tick from 0 (the script's own trace switches left out).
SCRIPT="$HERE/replays/bus_route.script"
STATES="$SCRATCH/states"
{ echo state; echo "trace on"; grep -Ev '^(trace|state)( |$)' "$SCRIPT"; } | "$REPLAY" >"$STATES" ||
  fail "pukonbo-replay could not play $SCRIPT"
grep -q '^{"gameover":{"tick":1107,' "$STATES" || fail "the replay no longer ends at tick 1107"

start_game() {  # ARGS...: starts the game and sets WIN
  "$GAME" "$@" 2>"$SCRATCH/stderr" &
  GAME_PID=$!
  WIN=$(window_id "Pukonbo ver1.00" 10) || fail "no window for pukonbo $*"
  xdotool mousemove --window "$WIN" 176 177  # its keys, with no window manager
}
press() { xdotool key --clearmodifiers "$@"; }

# Opened paused at a tick, then stepped and jumped by keys: each seek
# lands on its tick, whichever way the viewer came.
start_game --play "$SCRIPT" --paused --from 200
shows 200 "1x | paused"
[[ "$(caption)" == "Pukonbo ver1.00 - 0:03.1 / 0:17.2 | tick 200 | 1x | paused" ]] ||
  fail "the caption reads '$(caption)'"
press period; shows 201
press comma comma; shows 199
press Right; shows 519
press j; shows 0
press l; shows 640
press Left; shows 320
press 5; shows 553
press shift+period shift+period; shows 553 "4x | paused"
press Home; shows 0

# The end by End: the box over the last frame, as played through below.
press End
BOX=$(window_id "GAME OVER" 10) || fail "End shows no GAME OVER box"
# end_shot NAME: the window and its box, once the box is drawn (its OK
# button's face reads 232,232,232): it may be mapped a moment before.
end_shot() {
  for _ in $(seq 50); do
    import -window "$WIN" "$SCRATCH/$1.png"
    import -window "$BOX" "$SCRATCH/$1-box.png"
    [[ "$(caption)" == *" tick 1107 "* ]] && [ "$(pixel "$SCRATCH/$1-box.png" 85 75)" = "232,232,232" ] &&
      return 0
    sleep 0.1
  done
  fail "no GAME OVER box drawn at tick 1107: '$(caption)'"
}
end_shot end-seeked
press Escape
# Gone, the box leaves the focus nowhere (no window manager hands it back).
wait_gone() {
  for _ in $(seq 50); do
    window_id "GAME OVER" 0 >/dev/null || { xdotool windowfocus "$WIN"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_gone || fail "Escape did not close the box"
kill -0 "$GAME_PID" || fail "a steered replay closed at its end"
press comma; shows 1106
# Played on from 90 % at 4x: every tick runs, and the end is the same.
press 9; shows 996 "paused"
press space
BOX=$(window_id "GAME OVER" 20) || fail "playing on at 4x shows no GAME OVER box"
end_shot end-played
for shot in end end-box; do
  apart=$(compare -metric AE "$SCRATCH/${shot/end/end-seeked}.png" "$SCRATCH/${shot/end/end-played}.png" null: 2>&1)
  [ "$apart" = 0 ] || fail "the end seeked to differs from the end played to in $apart pixels ($shot)"
done
echo "ok: the end by End and the end played through are the same picture"
press Return
wait_gone || fail "Return did not close the box"
press Home; shows 0
stop() { kill "$GAME_PID"; wait "$GAME_PID"; GAME_PID=""; }
stop

# A link's &t= opens it paused there.
LINK="https://pukonbo.example/$("$REPLAY" --link "$SCRIPT")&t=777"
start_game --play "$LINK"
shows 777 "paused"
stop

# Left alone, a replay ends as a game does: its box, then the window closes.
start_game --play "$HERE/replays/banana_bus.script"
BOX=$(window_id "GAME OVER" 20) || fail "no GAME OVER box"
press Return
wait_exit "$GAME_PID" 2000 || fail "closing the box gave status $?"
GAME_PID=""
[ -s "$SCRATCH/stderr" ] && fail "the game wrote: $(cat "$SCRATCH/stderr")"
echo "watched replay: all checks passed"
