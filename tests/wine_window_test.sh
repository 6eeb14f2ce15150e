#!/usr/bin/env bash
# The Windows game in a real window under Wine: what only a real window shows.
#   wine_window_test.sh PUKONBO.EXE
#   wine_window_test.sh PUKONBO.EXE PUKONBO_REPLAY.EXE
# A test of the Windows build's ctest, run by tests/windows_test.sh, which
# gives it a private Xvfb (DISPLAY) and the Wine session.
set -uo pipefail
GAME=$1 REPLAY=$2
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/xvfb.sh"
. "$HERE/pause_check.sh"
[ -n "${DISPLAY:-}" ] || fail "run me through tests/windows_test.sh: DISPLAY is not set"
wine_run() { "$HERE/wine.sh" "$@"; }

# Output to files only: the desktop process Wine starts with the first window
# inherits it and outlives the test, which must not hold ctest's pipe open.
start_game() {
  wine_run "$GAME" "$@" </dev/null >/dev/null 2>"$SCRATCH/stderr" &
  GAME_PID=$!
  WIN=$(window_id "Pukonbo ver1.00" 30) || fail "no window titled 'Pukonbo ver1.00'${1:+ for $*}"
}
# WM_CLOSE to the game's windows, as the close box or Alt+F4 sends it.
close_game() { wine_run taskkill /im pukonbo.exe </dev/null >/dev/null 2>&1; }
# end_game: WM_CLOSE, then the game's exit status in status.
end_game() {
  close_game
  wait_exit "$GAME_PID" 5000
  status=$?
  GAME_PID=""
}
stop_game() { end_game; }
# replay_tool ARGS...: the Windows pukonbo-replay, its lines without their CRs.
replay_tool() { wine_run "$REPLAY" "$@" 2>"$SCRATCH/replay.err" | tr -d '\r'; }
replays() { replay_tool "$(winpath "$1")" </dev/null >/dev/null || { cat "$SCRATCH/replay.err" >&2; return 1; }; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }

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
end_game
[ $status -eq 0 ] || fail "closing the window gave status $status"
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

# --- File names in any script ----------------------------------------------------
# Wine hands the command line over in the Unix locale's encoding.
export LC_ALL=C.UTF-8
NAME="prüfung-игра"
# Recorded under a name outside every ANSI code page, then played back.
rec=$SCRATCH/$NAME.txt
start_game --record "$(winpath "$rec")"
sleep 1
end_game
[ $status -eq 0 ] || fail "recording to $NAME.txt ended with status $status"
grep -q '^seed [0-9]' "$rec" && grep -q '^tick' "$rec" || fail "$NAME.txt holds no game: $(head -5 "$rec")"
start_game --play "$(winpath "$rec")"
sleep 0.5
end_game
[ $status -eq 0 ] && [ ! -s "$SCRATCH/stderr" ] || fail "playing $NAME.txt gave status $status"
echo "ok: a game recorded to $NAME.txt and played back from it"

# --- The viewer: a seek, a step and a link land on straight play's frame ------
# A game of 1107 ticks that ends with its box; the state of every tick from 0.
SCRIPT="$HERE/replays/bus_route.script"
STATES="$SCRATCH/states"
{ echo state; echo "trace on"; grep -Ev '^(trace|state)( |$)' "$SCRIPT"; } | replay_tool >"$STATES" ||
  fail "pukonbo-replay.exe could not play $SCRIPT: $(cat "$SCRATCH/replay.err")"
gameover=$(grep '^{"gameover":{"tick":1107,' "$STATES") || fail "the replay no longer ends at tick 1107"
start_game --play "$(winpath "$SCRIPT")" --from 200 --paused
xdotool windowfocus "$WIN"
shows 200 "1x | paused"
[[ "$(caption)" == "Pukonbo ver1.00 - 0:03.1 / 0:17.2 | tick 200 | 1x | paused" ]] ||
  fail "the caption reads '$(caption)'"
xdotool key period; shows 201
xdotool key comma comma; shows 199
end_game
[ $status -eq 0 ] || fail "closing the viewer gave status $status"
# The link of the script, made by the replay tool: at its &t= it opens
# paused on that tick's frame; played through at 8x it ends where the
# script ends, the box reading the script's last words.
LINK="https://pukonbo.example/$(replay_tool --link "$(winpath "$SCRIPT")" </dev/null)"
[[ "$LINK" == *"#r="* ]] || fail "pukonbo-replay.exe --link printed '$LINK': $(cat "$SCRATCH/replay.err")"
start_game --play "$LINK&t=777"
xdotool windowfocus "$WIN"
shows 777 "paused"
end_game
start_game --play "$LINK" --speed 8
BOX=$(window_id "GAME OVER" 30) || fail "the link played at 8x shows no GAME OVER box"
for _ in $(seq 50); do
  import -window "$BOX" "$SCRATCH/link-box.png"
  [[ "$(caption)" == *" tick 1107 "* ]] && [ "$(pixel "$SCRATCH/link-box.png" 85 75)" = "232,232,232" ] && break
  sleep 0.1
done
[[ "$(caption)" == *" tick 1107 "* ]] || fail "the link's box came with the caption '$(caption)'"
text=$(read_box "$SCRATCH/link-box.png") || exit 1
[[ "$gameover" == *"\"text\":\"$text\""* ]] || fail "the link's box reads '$text'; the script ends $gameover"
# Watched with an option, it stays open at its end: closed, box and all.
end_game
[ $status -eq 0 ] || fail "the link's replay ended with status $status"
echo "ok: the link played at 8x ends at tick 1107 reading '$text', as the script does"

# --- Looked away: a live game waits, says so, and a key only resumes ----------
xmessage -title Elsewhere "another window" </dev/null >/dev/null 2>&1 &
OTHER_PID=$!
OTHER=$(window_id Elsewhere 10) || fail "no second window"
# Wine activates a window given the X focus back when a window manager sends
# WM_TAKE_FOCUS; there is none here, so it is told to on the focus itself.
focus_key='HKCU\Software\Wine\X11 Driver'
restore_focus() { wine_run reg delete "$focus_key" /v UseTakeFocus /f </dev/null >/dev/null 2>&1; }
# The prefix is shared: the setting goes however the test ends.
trap 'restore_focus; cleanup_xvfb' EXIT
wine_run reg add "$focus_key" /v UseTakeFocus /t REG_SZ /d N /f </dev/null >/dev/null 2>&1 ||
  fail "cannot set UseTakeFocus in Wine's registry"
retry look_away_and_back "$SCRATCH/pause.rec" "$(winpath "$SCRATCH/pause.rec")"
restore_focus
trap cleanup_xvfb EXIT
kill "$OTHER_PID"

# --- Fullscreen twice: still only a close box --------------------------------------
# A script without draws never ends, so no GAME OVER spoils the check; its
# name is not ASCII either.
printf 'tick 1000000\n' >"$SCRATCH/$NAME.script"
start_game --play "$(winpath "$SCRATCH/$NAME.script")"
# Keys once the game draws, into its window.
town_shot "$WIN" "$SCRATCH/endless.png" || fail "cannot capture the window playing $NAME.script"
xdotool windowfocus "$WIN"
# width_becomes W: true once the window is W pixels wide (F11 is taken in turn).
width_becomes() {
  local deadline=$((SECONDS + 10))
  until xwininfo -id "$WIN" | grep -q "Width: $1\$"; do
    [ $SECONDS -le $deadline ] || return 1
    sleep 0.1
  done
}
for toggle in 1 2; do
  xdotool key F11
  if [ $toggle = 1 ]; then want=1600; else want=353; fi
  width_becomes $want || fail "F11 number $toggle did not make the window $want wide: $(xwininfo -id "$WIN" | grep Width)"
done
sleep 0.3
hints=$(xprop -id "$WIN" _MOTIF_WM_HINTS)
grep -q '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a' <<<"$hints" ||
  fail "after F11 twice the window has more than a close box: $hints"
close_game
wait_exit "$GAME_PID" 5000 || fail "the game did not close after F11 twice"
GAME_PID=""
echo "ok: after F11 twice the window still has only a close box"

# --- Text where a Windows player sees it ---------------------------------------------
# wine_launch starts the game as a console or Explorer does: without standard
# handles, so that only the game's own doing puts its text anywhere.
x86_64-w64-mingw32-gcc -municode -O2 -o "$SCRATCH/wine_launch.exe" "$HERE/wine_launch.c" ||
  fail "cannot build tests/wine_launch.c"
# in_console ARGS...: the game started from a console (a pty's, through
# script); sets status, and text to what the console showed, without its
# cursor moves and spaces.
in_console() {
  local line
  line=$(printf '%q ' "$HERE/wine.sh" "$SCRATCH/wine_launch.exe" console "$(winpath "$GAME")" "$@")
  script -qec "$line" /dev/null </dev/null >"$SCRATCH/console" 2>&1
  CONSOLE_STATUS=$?
  text=$(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$SCRATCH/console" | tr -d ' \r\n')
}
in_console --help
[ $CONSOLE_STATUS -eq 0 ] && grep -qF 'Usage:pukonbo' <<<"$text" && grep -qF -- '--record' <<<"$text" ||
  fail "--help in a console (status $CONSOLE_STATUS) showed: $(cat -v "$SCRATCH/console" | head -c 600)"
in_console --version
[ $CONSOLE_STATUS -eq 0 ] && grep -qF 'pukonbo1.0' <<<"$text" || fail "--version in a console showed: $text"
# Redirected, the text goes where it was sent.
wine_run "$GAME" --version </dev/null >"$SCRATCH/version" 2>"$SCRATCH/stderr" || fail "--version > FILE failed"
tr -d '\r' <"$SCRATCH/version" | grep -qx 'pukonbo [0-9.]*' || fail "--version > FILE wrote: $(cat -v "$SCRATCH/version")"
# A game that cannot start, from a console: the reason in the console, no box.
# An existing recording with a name outside ANSI is left as it was.
echo "an older game" >"$SCRATCH/$NAME-old.txt"
SDL_VIDEODRIVER=nosuch in_console --record "$(winpath "$SCRATCH/$NAME-old.txt")"
[ $CONSOLE_STATUS -eq 1 ] && grep -qF "pukonbo:cannotopenawindow:nosuchnotavailable" <<<"$text" ||
  fail "a failed start in a console (status $CONSOLE_STATUS) showed: $text"
[ "$(cat "$SCRATCH/$NAME-old.txt")" = "an older game" ] || fail "a failed start changed or removed $NAME-old.txt"
echo "ok: --help and --version in the console that started the game, and redirected; a failed start says why there"

# From Explorer or a shortcut there is no console: a bad command line is
# shown in a message box, and the game ends once it is closed.
wine_run "$SCRATCH/wine_launch.exe" explorer "$(winpath "$GAME")" --no-such-option \
  </dev/null >/dev/null 2>"$SCRATCH/stderr" &
GAME_PID=$!
BOX=$(window_id "Pukonbo" 60) || fail "no message box for a bad option started as from Explorer"
import -window "$BOX" "$SCRATCH/option-box.png"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its message box was closed"
# Shown as the program ends, with no window of its own before it: given the focus.
xdotool windowfocus "$BOX"
sleep 0.2
xdotool key Return
wait_exit "$GAME_PID" 5000; status=$?
GAME_PID=""
[ $status -eq 2 ] || fail "after the bad option's box the status is $status, not 2"
echo "ok: started as from Explorer, a bad option shows a message box, then status 2"
unset LC_ALL

# --- A 200 % screen (LogPixels 192): the field doubles, crisp -------------------
dpi_key='HKCU\Control Panel\Desktop'
restore_dpi() { wine_run reg delete "$dpi_key" /v LogPixels /f </dev/null >/dev/null 2>&1; }
trap 'restore_dpi; cleanup_xvfb' EXIT
wine_run reg add "$dpi_key" /v LogPixels /t REG_DWORD /d 192 /f </dev/null >/dev/null 2>&1 ||
  fail "cannot set LogPixels in Wine's registry"
start_game
check_doubled "$WIN"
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
