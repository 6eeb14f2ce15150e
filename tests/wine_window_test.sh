#!/usr/bin/env bash
# The Windows game in a real window under Wine: what only a real window shows.
#   wine_window_test.sh PUKONBO.EXE
# A test of the Windows build's ctest, run by tests/windows_test.sh, which
# gives it a private Xvfb (DISPLAY) and the Wine session.
set -uo pipefail
GAME=$1
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/xvfb.sh"
[ -n "${DISPLAY:-}" ] || fail "run me through tests/windows_test.sh: DISPLAY is not set"
wine_run() { "$HERE/wine.sh" "$@"; }

# Output to files only: the desktop process Wine starts with the first window
# inherits it and outlives the test, which must not hold ctest's pipe open.
start_game() {
  wine_run "$GAME" </dev/null >/dev/null 2>"$SCRATCH/stderr" &
  GAME_PID=$!
  WIN=$(window_id "Pukonbo ver1.00" 30) || fail "no window titled 'Pukonbo ver1.00'"
}
# WM_CLOSE to the game's windows, as the close box or Alt+F4 sends it.
close_game() { wine_run taskkill /im pukonbo.exe </dev/null >/dev/null 2>&1; }

# --- The town, its window, the keys, the close box ---------------------------
start_game
geometry=$(xwininfo -id "$WIN")
grep -q 'Width: 353$' <<<"$geometry" && grep -q 'Height: 354$' <<<"$geometry" ||
  fail "client area is not 353 x 354: $geometry"
town_shot "$WIN" "$SCRATCH/shot0.png" || fail "cannot capture the window"
# Centred on the 1600 x 1200 screen, give or take the frame.
x=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$geometry")
y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$geometry")
[ $((x - (1600 - 353) / 2)) -ge -2 ] && [ $((x - (1600 - 353) / 2)) -le 2 ] &&
  [ $((y - (1200 - 354) / 2)) -ge -32 ] && [ $((y - (1200 - 354) / 2)) -le 32 ] ||
  fail "the window is not centred: at $x,$y"
# Wine turns the window's styles into the Motif hints: functions move and
# close only (no minimise, maximise or resize), a title and a fixed border.
hints=$(xprop -id "$WIN" WM_NORMAL_HINTS _MOTIF_WM_HINTS _NET_WM_ICON)
grep -q '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a' <<<"$hints" ||
  fail "the window has more than a close box: $(grep MOTIF <<<"$hints")"
grep -q 'minimum size: 353 by 354' <<<"$hints" && grep -q 'maximum size: 353 by 354' <<<"$hints" ||
  fail "the window can be resized: $hints"
grep -q 'Icon (32 x 32)' <<<"$hints" || fail "no 32 x 32 window icon"
echo "ok: window 'Pukonbo ver1.00', 353 x 354 at $x,$y, close box only, with its icon"

town=$(check_town "$SCRATCH/shot0.png") || exit 1
echo "ok: $town"

# Right held for a moment: the hero (his shirt's blue, on his row) walks right.
# A catch can end the game mid-check: then it starts again in a new game.
SHIRT='#3C78E0'
steer_once() {
  hero0=$(box_of "$SCRATCH/shot0.png" "$SHIRT" 353x32+0+192)
  xdotool keydown Right
  sleep 0.15
  xdotool keyup Right
  sleep 0.2
  import -window "$WIN" "$SCRATCH/shot1.png" 2>/dev/null
  window_id "GAME OVER" 0 >/dev/null && return 2
  kill -0 "$GAME_PID" 2>/dev/null || return 2
  hero1=$(box_of "$SCRATCH/shot1.png" "$SHIRT" 353x32+0+192)
  [ -n "$hero0" ] && [ -n "$hero1" ] || fail "the hero is not on his row: '$hero0' '$hero1'"
  x0=${hero0#*+}; x0=${x0%+*}
  x1=${hero1#*+}; x1=${x1%+*}
  [ "$x1" -gt "$x0" ] || fail "the player did not move right: $hero0 then $hero1"
}
for try in 1 2 3 4 5; do
  steer_once && break
  [ $try -eq 5 ] && fail "every game ended before the steering check was done"
  close_game; wait_exit "$GAME_PID" 5000 >/dev/null
  start_game
  import -window "$WIN" "$SCRATCH/shot0.png"
done
echo "ok: Right held, the player walks from x $x0 to $x1"

# WM_CLOSE ends the program with status 0 within a few seconds. A game
# that has just ended by itself closes its box and ends with 0 too.
close_game
wait_exit "$GAME_PID" 5000; status=$?
[ $status -eq 0 ] || fail "closing the window gave status $status"
GAME_PID=""
[ -s "$SCRATCH/stderr" ] && fail "the game wrote: $(cat "$SCRATCH/stderr")"
echo "ok: WM_CLOSE ends the game with status 0"

# --- Game over: nobody plays, a man catches the bus -----------------------------
start_game
BOX=$(window_id "GAME OVER" 90) || fail "no GAME OVER box within 90 s"
sleep 0.2
xprop -id "$BOX" _MOTIF_WM_HINTS | grep -q ' = 0x3, 0x24, ' ||
  fail "the box has more than a close box: $(xprop -id "$BOX" _MOTIF_WM_HINTS)"
import -window "$BOX" "$SCRATCH/box.png"
text=$(read_box "$SCRATCH/box.png") || exit 1
echo "ok: the box reads '$text' with an OK button"
kill -0 "$GAME_PID" || fail "the game ended before its box was closed"
xdotool key Return
wait_exit "$GAME_PID" 5000; status=$?
[ $status -eq 0 ] || fail "closing the box gave status $status"
GAME_PID=""
echo "ok: Return closes the box and the game ends with status 0"

# --- A 200 % screen (LogPixels 192): the field doubles, crisp -------------------
dpi_key='HKCU\Control Panel\Desktop'
restore_dpi() { wine_run reg delete "$dpi_key" /v LogPixels /f </dev/null >/dev/null 2>&1; }
trap 'restore_dpi; cleanup_xvfb' EXIT
wine_run reg add "$dpi_key" /v LogPixels /t REG_DWORD /d 192 /f </dev/null >/dev/null 2>&1 ||
  fail "cannot set LogPixels in Wine's registry"
start_game
geometry=$(xwininfo -id "$WIN")
grep -q 'Width: 706$' <<<"$geometry" && grep -q 'Height: 708$' <<<"$geometry" ||
  fail "at 192 dpi the client area is not 706 x 708: $geometry"
import -window "$WIN" "$SCRATCH/double.png"
convert "$SCRATCH/double.png" -sample 50% -sample 200% "$SCRATCH/resampled.png"
differ "$SCRATCH/double.png" "$SCRATCH/resampled.png" && fail "the doubled field is not crisp"
close_game
wait_exit "$GAME_PID" 5000 || fail "the doubled game did not close"
GAME_PID=""
restore_dpi
echo "ok: at 192 dpi the field doubles to 706 x 708, crisp"

# --- A start-up failure: a GUI program has no console, so a message box says it
SDL_VIDEODRIVER=nosuch wine_run "$GAME" </dev/null >/dev/null 2>"$SCRATCH/stderr" &
GAME_PID=$!
FATAL=$(window_id "Pukonbo" 60) || fail "no message box titled 'Pukonbo' when the game cannot start"
# (Windows' text mode ends the line in CRLF.)
tr -d '\r' <"$SCRATCH/stderr" | grep -qx 'pukonbo: cannot open a window: nosuch not available' ||
  fail "the failure's line reads: $(cat "$SCRATCH/stderr")"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its message box was closed"
xdotool key Return
wait_exit "$GAME_PID" 5000; status=$?
[ $status -eq 1 ] || fail "after the message box the status is $status, not 1"
GAME_PID=""
echo "ok: a start-up failure shows a message box, then ends with status 1"
echo "real window under Wine: all checks passed"
