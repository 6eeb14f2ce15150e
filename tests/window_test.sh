#!/usr/bin/env bash
# The real game in a real window under Xvfb: what only a real window shows.
#   window_test.sh PUKONBO CLOSE_WINDOW
set -uo pipefail
GAME=$1
CLOSE_WINDOW=$2
. "$(dirname "$0")/xvfb.sh"

start_game() {
  "$GAME" 2>"$SCRATCH/stderr" &
  GAME_PID=$!
  WIN=$(window_id "Pukonbo ver1.00" 10) || fail "no window titled 'Pukonbo ver1.00'"
}

# No display: one clear line and status 1.
(unset DISPLAY; "$GAME" 2>"$SCRATCH/nodisplay"); status=$?
[ $status -eq 1 ] || fail "without a display the status is $status, not 1"
[ "$(wc -l <"$SCRATCH/nodisplay")" -eq 1 ] || fail "without a display: $(cat "$SCRATCH/nodisplay")"
grep -q '^pukonbo: ' "$SCRATCH/nodisplay" || fail "without a display: $(cat "$SCRATCH/nodisplay")"
echo "ok: no display gives: $(cat "$SCRATCH/nodisplay")"

start_xvfb || exit 1

# --- The town, its window, the keys, the close box ---------------------------
start_game
geometry=$(xwininfo -id "$WIN")
grep -q 'Width: 353$' <<<"$geometry" && grep -q 'Height: 354$' <<<"$geometry" ||
  fail "client area is not 353 x 354: $geometry"
town_shot "$WIN" "$SCRATCH/shot0.png" || fail "cannot capture the window"
# Fixed size; only a close box (move and close, no minimize or maximize);
# the hero's face as its 32 x 32 icon.
hints=$(xprop -id "$WIN" WM_NORMAL_HINTS _MOTIF_WM_HINTS _NET_WM_ICON)
grep -q 'minimum size: 353 by 354' <<<"$hints" && grep -q 'maximum size: 353 by 354' <<<"$hints" ||
  fail "the window can be resized: $hints"
grep -q '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a' <<<"$hints" ||
  fail "the window asks for more than a close box: $(grep MOTIF <<<"$hints")"
grep -q 'Icon (32 x 32)' <<<"$hints" || fail "no 32 x 32 window icon"
echo "ok: window 'Pukonbo ver1.00', 353 x 354, fixed, close box only, with its icon"

town=$(check_town "$SCRATCH/shot0.png") || exit 1
echo "ok: $town"

# Right arrow held then released: the player walks along its row and stops.
# The hero is found by his shirt's blue, the bus by its orange: colours no
# other sprite has.
SHIRT='#3C78E0'
BUS='#F7941E'
# A quick catch can end the game mid-check and cover the field with its box:
# then the check is started again in a new game.
steer_once() {
  hero0=$(box_of "$SCRATCH/shot0.png" "$SHIRT" 353x32+0+192)
  bus0=$(box_of "$SCRATCH/shot0.png" "$BUS")
  xdotool keydown Right
  sleep 0.15
  xdotool keyup Right
  sleep 0.1
  import -window "$WIN" "$SCRATCH/shot1.png"
  sleep 0.25
  import -window "$WIN" "$SCRATCH/shot2.png"
  window_id "GAME OVER" 0 >/dev/null && return 2
  hero1=$(box_of "$SCRATCH/shot1.png" "$SHIRT" 353x32+0+192)
  hero2=$(box_of "$SCRATCH/shot2.png" "$SHIRT" 353x32+0+192)
  bus2=$(box_of "$SCRATCH/shot2.png" "$BUS")
  [ -n "$hero0" ] && [ -n "$hero1" ] || fail "the hero is not on his row: '$hero0' '$hero1'"
  x0=${hero0#*+}; x0=${x0%+*}
  x1=${hero1#*+}; x1=${x1%+*}
  [ "$x1" -gt "$x0" ] || fail "the player did not move right: $hero0 then $hero1"
  [ "$hero1" = "$hero2" ] || fail "the player did not stop: $hero1 then $hero2"
  [ -n "$bus2" ] && [ "$bus0" != "$bus2" ] || fail "the bus does not move: '$bus0' then '$bus2'"
  return 0
}
for try in 1 2 3 4 5; do
  steer_once && break
  [ $try -eq 5 ] && fail "every game ended before the steering check was done"
  kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null
  start_game
  import -window "$WIN" "$SCRATCH/shot0.png"
done
echo "ok: the player walks from x $x0 to $x1 and stops; the bus drives ($bus0 to $bus2)"

# The close box ends the program at once with status 0.
"$CLOSE_WINDOW" "$WIN"
wait_exit "$GAME_PID" 1000; status=$?
[ $status -eq 0 ] || fail "closing the window gave status $status"
GAME_PID=""
[ -s "$SCRATCH/stderr" ] && fail "the game wrote: $(cat "$SCRATCH/stderr")"
echo "ok: the close box ends the game with status 0 within a second"

# Again and again, closed at once: a close that races SDL's own wake-up of
# its event loop once ended the game with status 1.
for i in $(seq 20); do
  start_game
  "$CLOSE_WINDOW" "$WIN"
  wait_exit "$GAME_PID" 1000; status=$?
  [ $status -eq 0 ] || fail "close number $i gave status $status"
  GAME_PID=""
done
echo "ok: twenty quick closes, each with status 0"

# --- Game over: nobody plays, a man catches the bus -----------------------------
start_game
BOX=$(window_id "GAME OVER" 60) || fail "no GAME OVER box within a minute"
import -window "$BOX" "$SCRATCH/box.png"
text=$(read_box "$SCRATCH/box.png") || exit 1
echo "ok: the box reads '$text' with an OK button"
kill -0 "$GAME_PID" || fail "the game ended before its box was closed"
xdotool key Return
wait_exit "$GAME_PID" 1000; status=$?
[ $status -eq 0 ] || fail "closing the box gave status $status"
GAME_PID=""
echo "ok: Return closes the box and the game ends with status 0"

# --- A scaling desktop (Xft.dpi 192): the field doubles, crisp -----------------
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
start_game
check_doubled "$WIN"
"$CLOSE_WINDOW" "$WIN"
wait_exit "$GAME_PID" 1000 || fail "the doubled game did not close"
GAME_PID=""
xprop -root -remove RESOURCE_MANAGER
echo "ok: at 192 dpi the field doubles to 706 x 708, crisp"
echo "real window: all checks passed"
