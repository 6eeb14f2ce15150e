#!/usr/bin/env bash
# The real game on Wayland: a weston compositor nested in a private Xvfb
# (weston's headless back end crashes SDL), the game with no DISPLAY at all.
#   wayland_test.sh PUKONBO [PUKONBO_REPLAY]   (the one beside PUKONBO unless given)
# What weston shows is an X window on the Xvfb, so captures of the Xvfb are
# what the game drew. The game's client area is found as the bounding box of
# the field grey, on a background of another colour, anywhere on the output:
# every pointer drawn there is a square of pure magenta.
set -uo pipefail
GAME=$1 REPLAY=${2:-$(dirname "$1")/pukonbo-replay}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/xvfb.sh"
command -v weston >/dev/null || fail "weston is not installed"

GREY='#C6C6C6'   # the field, between the blocks
BOXGREY='#D6D6D6' # the GAME OVER box
SHIRT='#3C78E0'   # the hero's shirt
BACKGROUND='#203040' BACKGROUND_RGB=32,48,64 # weston's, as weston.ini below sets it
POINTER='#FF00FF' # every pointer's, from the cursor theme below

export XDG_RUNTIME_DIR="$SCRATCH/xdg"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# The pointer's look. Weston draws the cursors its clients give it: its
# shell's over the background, libdecor's over the game's frame, SDL's over
# the game, all from the cursor theme that libwayland-cursor finds through
# XCURSOR_PATH (libdecor asks D-Bus for a theme's name, and without one
# takes the theme called default). The usual theme's arrow has a pixel of
# exactly the field's grey in its outline. This one's cursors are a square
# of pure magenta: neither it nor its blends with weston's background or the
# field's grey are a grey, or any colour the checks look for.
export XCURSOR_PATH="$SCRATCH/icons" XCURSOR_THEME=default XCURSOR_SIZE=24
mkdir -p "$XCURSOR_PATH/$XCURSOR_THEME/cursors"
python3 - "$XCURSOR_PATH/$XCURSOR_THEME/cursors" <<'PY'
import struct, sys
# An Xcursor file of one 6 x 6 image, nominal size 24, hot spot at its top left.
side, size, image = 6, 24, 0xFFFD0002
chunk = struct.pack("<9I", 36, image, size, 1, side, side, 0, 0, 0) + struct.pack("<I", 0xFFFF00FF) * side**2
data = b"Xcur" + struct.pack("<3I", 16, 0x10000, 1) + struct.pack("<3I", image, size, 16 + 12) + chunk
for name in ("left_ptr", "default", "top_left_arrow", "left-arrow", "xterm", "text", "watch", "wait",
             "hand1", "hand2", "pointer", "grabbing", "dnd-move", "crosshair", "tcross", "top_side",
             "bottom_side", "left_side", "right_side", "top_left_corner", "top_right_corner",
             "bottom_left_corner", "bottom_right_corner", "n-resize", "s-resize", "w-resize", "e-resize",
             "nw-resize", "ne-resize", "sw-resize", "se-resize"):
    open(f"{sys.argv[1]}/{name}", "wb").write(data)
PY
cat >"$SCRATCH/weston.ini" <<INI
[core]
idle-time=0
[shell]
cursor-theme=$XCURSOR_THEME
cursor-size=$XCURSOR_SIZE
background-color=0xff203040
panel-position=none
locking=false
animation=none
startup-animation=none
INI

WESTON_PID=""
stop_weston() {
  [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null && wait "$WESTON_PID" 2>/dev/null
  WESTON_PID=""
}
# The game goes first: a game whose compositor vanished is a test of its own.
trap '[ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null; [ -n "${OTHER_PID:-}" ] && kill "$OTHER_PID" 2>/dev/null; stop_weston; cleanup_xvfb' EXIT

# The pointer's place. Weston 10's x11 back end turns the X pointer's place
# into its own through its output's inverse matrix, which it first works out
# at the output's first repaint. An X event it handles before then (the
# entering of its window as it maps under the X pointer, or a motion sent as
# soon as its socket is there) gives a place of NaN, which it takes as 0,0;
# and the next motion, taken relative to that NaN, moves nothing. Its
# pointer then stays at the top left, and clicks land there. So the X
# pointer waits outside weston's window until the output shows its first
# frame, and then comes in: the entering of the window gives weston the
# place whole, not as a motion. A capture that shows the pointer in the
# corner it was put in, and nothing else on the output, proves it heard it.

# start_weston SCALE WIDTH HEIGHT: a compositor whose output has that scale
# and logical size, at the top left of the Xvfb screen, its pointer parked.
start_weston() {
  stop_weston
  SOCKET="wl-test-$$-$1"
  # The window weston opens on the Xvfb is SCALE times the output's size.
  OUT_W=$(($2 * $1)) OUT_H=$(($3 * $1))
  SEARCH="${OUT_W}x${OUT_H}+0+0"
  # A weston just ended may leave its window on the Xvfb for a moment: the
  # first frame looked for below must be the new one's.
  for _ in $(seq 100); do
    xwininfo -root -children | grep -q '"Weston Compositor' || break
    sleep 0.05
  done
  xwininfo -root -children | grep -q '"Weston Compositor' && fail "the last weston's window stays on the Xvfb"
  xdotool mousemove $OFF_X $OFF_Y
  # A compositor killed as in a crash leaves its socket behind: the wait
  # below must see the new one.
  rm -f "$XDG_RUNTIME_DIR/$SOCKET" "$XDG_RUNTIME_DIR/$SOCKET.lock"
  weston --config="$SCRATCH/weston.ini" --backend=x11-backend.so --socket="$SOCKET" \
    --scale="$1" --width="$2" --height="$3" >"$SCRATCH/weston.log" 2>&1 &
  WESTON_PID=$!
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$SOCKET" ] && break
    kill -0 "$WESTON_PID" 2>/dev/null || break
    sleep 0.05
  done
  if ! [ -S "$XDG_RUNTIME_DIR/$SOCKET" ]; then
    cat "$SCRATCH/weston.log" >&2
    fail "weston did not start"
  fi
  # Weston maps its window before it opens its socket.
  OUTPUT_WINDOW=$(xwininfo -root -children | awk '/"Weston Compositor/ { print $1; exit }')
  [ -n "$OUTPUT_WINDOW" ] || fail "weston's window is not on the Xvfb"
  # The first frame: the output's far corner shows the background.
  local drawn=""
  for _ in $(seq 100); do
    capture "$SCRATCH/output.png" 2>/dev/null &&
      [ "$(pixel "$SCRATCH/output.png" $((OUT_W - 1)) $((OUT_H - 1)))" = "$BACKGROUND_RGB" ] && { drawn=1; break; }
    kill -0 "$WESTON_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$drawn" ] || fail "weston's output never showed its first frame"
  park_pointer
  for _ in $(seq 100); do
    capture "$SCRATCH/output.png" 2>/dev/null && pointer_parked "$SCRATCH/output.png" && return 0
    kill -0 "$WESTON_PID" 2>/dev/null || break
    sleep 0.1
  done
  fail "weston's pointer is not in the corner it was put in, or the output shows something else"
}

# capture FILE: what weston's output shows. Its window is at the Xvfb's top
# left, so a place in it is the same on the screen; a capture of the window
# alone is much cheaper than one of the whole screen, on a busy machine.
capture() { import -window "$OUTPUT_WINDOW" "$1"; }

# start_game: the game on our compositor, with no X display to fall back on.
start_game() {
  park_pointer
  env -u DISPLAY WAYLAND_DISPLAY="$SOCKET" "$GAME" "$@" 2>"$SCRATCH/stderr" &
  GAME_PID=$!
}

# park_pointer: the pointer to the compositor's bottom right corner, out of
# the way of the game's windows; out of weston's window and in again, so
# that weston hears an entering, with the place whole.
park_pointer() { xdotool mousemove $OFF_X $OFF_Y mousemove $((OUT_W - 2)) $((OUT_H - 2)); }

# pointer_parked FILE: the output in FILE shows its background all over but
# in the 40 x 40 corner at its bottom right, and the pointer there.
pointer_parked() {
  local elsewhere corner
  elsewhere=$(convert "$1" -crop "${OUT_W}x${OUT_H}+0+0" +repage -fill white +opaque "$BACKGROUND" \
    -fill black -opaque "$BACKGROUND" -draw "rectangle $((OUT_W - 40)),$((OUT_H - 40)) $OUT_W,$OUT_H" \
    -format '%[fx:maxima.r > 0]' info:)
  corner=$(box_of "$1" "$POINTER" "40x40+$((OUT_W - 40))+$((OUT_H - 40))")
  [ "$elsewhere" = 0 ] && [ -n "$corner" ]
}

# field_box SHOT: where the client area is on the screen, "WxH+X+Y", waiting
# up to 10 s for the window to show. Sets SHOT.
field_box() {
  local box
  for _ in $(seq 50); do
    capture "$SCRATCH/screen.png" 2>/dev/null &&
      box=$(box_of "$SCRATCH/screen.png" "$GREY" "$SEARCH") && [ -n "$box" ] && { echo "$box"; return 0; }
    kill -0 "$GAME_PID" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# A game over covers part of the field with its box; a check that finds the
# box on the screen is not a fault of the window, so it starts a new game.
box_showing() {
  local box
  box=$(box_of "${1:-$SCRATCH/screen.png}" "$BOXGREY" "$SEARCH")
  [ -n "$box" ] && [ "${box%%x*}" -ge 100 ]
}
new_game() {
  kill "$GAME_PID" 2>/dev/null; wait "$GAME_PID" 2>/dev/null
  start_game "$@"
}

# field_shot FILE: the client area as it shows now, cropped into FILE.
field_shot() {
  local box
  box=$(field_box) || return 1
  crop "$SCRATCH/screen.png" "$box" "$1"
}
# ended STEP: true, with a note, when the screen shows the game's end.
ended() {
  capture "$SCRATCH/screen.png" 2>/dev/null && box_showing || return 1
  echo "note: the game ended before $1; again in a new game"
}
# shows TICK: waits up to 20 s for the field to place every sprite it shows
# where the state line of that tick does (frame_check.py against that line
# alone); the frame checked stays in tick.png.
shows() {
  local deadline=$((SECONDS + 20))
  grep "^{\"tick\":$1," "$SCRATCH/states" >"$SCRATCH/state" || fail "no state line of tick $1"
  while [ $SECONDS -le $deadline ]; do
    field_shot "$SCRATCH/tick.png" || fail "the viewer's window went away on Wayland"
    python3 "$HERE/frame_check.py" "$SCRATCH/tick.png" 1 none "$SCRATCH/state" "$HERE/../pictures/src" 1 \
      >"$SCRATCH/check" && { echo "ok: the viewer shows tick $1: $(cat "$SCRATCH/check")"; return 0; }
    sleep 0.2
  done
  fail "the viewer's frame is not tick $1's: $(cat "$SCRATCH/check")"
}

# --- No compositor at WAYLAND_DISPLAY: one line, status 1 ---------------------
env -u DISPLAY WAYLAND_DISPLAY="nobody-here-$$" "$GAME" 2>"$SCRATCH/nowl"; status=$?
[ $status -eq 1 ] || fail "with no compositor the status is $status, not 1"
[ "$(wc -l <"$SCRATCH/nowl")" -eq 1 ] && grep -q '^pukonbo: cannot open a window: ' "$SCRATCH/nowl" ||
  fail "with no compositor the game wrote: $(cat "$SCRATCH/nowl")"
echo "ok: no compositor gives: $(cat "$SCRATCH/nowl")"

# Room for a doubled window and its frame wherever weston puts it, and for
# the X pointer outside weston's window (OFF_X, OFF_Y). The outputs are no
# larger than that asks: every capture and every look at one costs its
# pixels, many times over on a busy machine.
XVFB_SCREEN=1640x1640x24 start_xvfb || exit 1
OFF_X=1639 OFF_Y=1639

# --- Scale 1: the town, its score line, the keys, the close box ----------------
start_weston 1 640 640
start_game
for try in 1 2 3; do
  box=$(field_box) || fail "the game's window never showed on Wayland"
  box_showing && { new_game; continue; }
  break
done
[ "${box%%+*}" = 353x354 ] || fail "the client area is $box, not 353 x 354"
# The window may show the town before the first tick has printed the score
# line: the field checked below is one that has it.
for _ in $(seq 50); do
  crop "$SCRATCH/screen.png" "$box" "$SCRATCH/field.png"
  score_shown "$SCRATCH/field.png" && break
  sleep 0.1
  box=$(field_box) || fail "the game's window went away on Wayland"
done
IFS=x+ read -r _ _ fx fy <<<"$box"
# At once, before a man can reach the bus: the keys reach the focused game,
# Right held moves the hero along his row.
xdotool mousemove $((fx + 176)) $((fy + 300)) click 1
xdotool keydown Right; sleep 0.2; xdotool keyup Right; sleep 0.2
park_pointer; sleep 0.1
capture "$SCRATCH/screen2.png"
town=$(check_town "$SCRATCH/field.png") || exit 1
echo "ok: on Wayland the field is 353 x 354 at +$fx+$fy, $town"

hero0=$(box_of "$SCRATCH/field.png" "$SHIRT" 353x32+0+192)
# Where the field is now: the window may have been placed again meanwhile.
box2=$(box_of "$SCRATCH/screen2.png" "$GREY" "$SEARCH")
crop "$SCRATCH/screen2.png" "${box2:-$box}" "$SCRATCH/field2.png"
hero1=$(box_of "$SCRATCH/field2.png" "$SHIRT" 353x32+0+192)
if [ -n "$hero0" ] && [ -n "$hero1" ] && [ "$hero0" != "$hero1" ]; then
  echo "ok: Right moves the hero on Wayland ($hero0 to $hero1)"
elif box_showing "$SCRATCH/screen2.png"; then
  echo "ok: the game ended before the key check could see the hero walk"
else
  fail "Right did not move the hero: '$hero0' then '$hero1' (the field at $box, then ${box2:-nowhere})"
fi

# The close box of the window's frame (client-side decorations, drawn by
# libdecor) ends the game with status 0. A new game each try, closed as soon
# as it shows: a GAME OVER box placed over that close box is not its fault.
# The frame may be drawn a moment after the field, or the window placed
# again: a click that ended nothing is made again where the field is then,
# the pointer coming in from outside weston's window so that weston hears
# its place whole.
kill "$GAME_PID" 2>/dev/null; wait "$GAME_PID" 2>/dev/null
for try in 1 2 3; do
  start_game
  status=124
  for click in 1 2 3 4 5; do
    box=$(field_box) || break
    IFS=x+ read -r _ _ fx fy <<<"$box"
    xdotool mousemove $OFF_X $OFF_Y mousemove $((fx + 353 - 12)) $((fy - 12)) click 1
    wait_exit "$GAME_PID" 3000; status=$?
    [ $status -ne 124 ] && break
    capture "$SCRATCH/screen.png"
    box_showing && break
  done
  [ $status -eq 0 ] && break
  capture "$SCRATCH/screen.png"
  box_showing && [ $try -lt 3 ] && { kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null; continue; }
  fail "the close box gave status $status"
done
GAME_PID=""
[ -s "$SCRATCH/stderr" ] && fail "the game wrote: $(cat "$SCRATCH/stderr")"
echo "ok: the frame's close box ends the game with status 0"

# --- Game over: the box is a window of its own, and Return closes it ----------
start_game
for _ in $(seq 600); do
  capture "$SCRATCH/screen.png" 2>/dev/null && box_showing && break
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.1
done
box_showing || fail "no GAME OVER box within a minute"
xdotool key Return
wait_exit "$GAME_PID" 5000; status=$?
[ $status -eq 0 ] || fail "closing the GAME OVER box gave status $status"
GAME_PID=""
echo "ok: the GAME OVER box shows, and Return closes it with status 0"

# --- A replay watched: opened paused at a tick, stepped by the keys ----------
# A script that ends only at tick 1107, watched paused: nothing moves on by
# itself. The frame of each tick is checked against pukonbo-replay's state
# line of that tick, as on X11.
SCRIPT="$HERE/replays/bus_route.script"
{ echo state; echo "trace on"; grep -Ev '^(trace|state)( |$)' "$SCRIPT"; } | "$REPLAY" >"$SCRATCH/states" ||
  fail "pukonbo-replay could not play $SCRIPT"
start_game --play "$SCRIPT" --from 200 --paused
shows 200
# The step must show: tick 200's frame is not tick 201's.
grep '^{"tick":201,' "$SCRATCH/states" >"$SCRATCH/state201"
python3 "$HERE/frame_check.py" "$SCRATCH/tick.png" 1 none "$SCRATCH/state201" "$HERE/../pictures/src" 1 \
  >/dev/null; [ $? -eq 1 ] || fail "tick 200's frame passes for tick 201's: a step would not show"
# Weston hands the keyboard to a window as it maps it: the keys reach the viewer.
xdotool key period
shows 201
xdotool key comma
shows 200
kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null; GAME_PID=""
[ -s "$SCRATCH/stderr" ] && fail "the viewer wrote: $(cat "$SCRATCH/stderr")"

# --- Looked away: another client takes the keyboard, the game pauses ---------
# Weston's desktop shell hands the keyboard to each window as it maps it, and
# its switcher (Super+Tab) hands it to the one below. The other client is
# weston's own event demo, 1 x 1 and frameless, so it hides next to nothing;
# it logs each keyboard focus it gains and loses, so the test knows where the
# focus is.
REC="$SCRATCH/pause.rec"
OTHER_PID=""
stop_other() { [ -n "$OTHER_PID" ] && kill "$OTHER_PID" 2>/dev/null && wait "$OTHER_PID" 2>/dev/null; OTHER_PID=""; }
# logged LINE: the other client logs a line that starts with LINE within 20 s.
logged() {
  local deadline=$((SECONDS + 20))
  while [ $SECONDS -le $deadline ]; do
    grep -qs "^$1" "$SCRATCH/other.log" && return 0
    sleep 0.1
  done
  return 1
}
# paused_within SECONDS: the field says Paused (captured in paused.png).
paused_within() {
  local deadline=$((SECONDS + $1))
  while [ $SECONDS -le $deadline ]; do
    field_shot "$SCRATCH/paused.png" && says_paused "$SCRATCH/paused.png" && return 0
    sleep 0.2
  done
  return 1
}
look_away_and_back() {
  rm -f "$REC"
  start_game --record "$REC"
  field_box >/dev/null || fail "the game's window never showed on Wayland"
  grown_past "$REC" 0 20 || { ended "the first ticks" && return 2; fail "nothing recorded within 20 s"; }
  # A right arrow held as the focus goes: SDL lets go of it as the keyboard
  # leaves, and the game hears the release before it pauses. Its press is
  # in the recording once the game has heard it (written every 64 ticks).
  xdotool keydown Right
  local deadline=$((SECONDS + 20))
  until grep -q '^down 39$' "$REC"; do
    [ $SECONDS -le $deadline ] || { xdotool keyup Right; ended "the arrow" && return 2; fail "the arrow never reached the game"; }
    sleep 0.1
  done
  env -u DISPLAY WAYLAND_DISPLAY="$SOCKET" stdbuf -oL weston-eventdemo --no-border -w 1 -h 1 \
    --title=Elsewhere --log-focus >"$SCRATCH/other.log" 2>&1 &
  OTHER_PID=$!
  logged "focus x" || { xdotool keyup Right; fail "weston gave the other client no keyboard focus"; }
  xdotool keyup Right
  paused_within 20 || { ended "the pause" && return 2; fail "the field never says Paused"; }
  # Flushed at the pause: the recording holds every tick run, and the
  # arrow's release.
  local at keys
  at=$(ticks_in "$REC") keys=$(grep -cE '^(down|up) ' "$REC")
  [ "$(grep -E '^(down|up) ' "$REC" | tail -n 1)" = "up 39" ] ||
    fail "the arrow held as the focus went is not released in the recording: $(grep -E '^(down|up) ' "$REC" | tail -n 3 | tr '\n' ' ')"
  # Running on, two seconds would write out 128 ticks.
  grown_past "$REC" "$at" 2 && fail "ticks ran while another client had the focus: $at, then $(ticks_in "$REC")"
  field_shot "$SCRATCH/paused-later.png" || fail "the game's window went away on Wayland"
  differ "$SCRATCH/paused.png" "$SCRATCH/paused-later.png" && fail "the field moved while paused"
  # Back to the game: the other client logs the focus it loses.
  xdotool key super+Tab
  logged "focus lost" || fail "Super+Tab did not take the focus from the other client"
  # Looked at again, the game waits for a key.
  grown_past "$REC" "$at" 2 && fail "the game resumed by itself at tick $at"
  field_shot "$SCRATCH/back.png" && says_paused "$SCRATCH/back.png" || fail "the band went without a key"
  # A key resumes: ticks run again, the band goes, the game never hears that key.
  xdotool key Right
  grown_past "$REC" "$at" 20 || fail "no tick after the key"
  deadline=$((SECONDS + 20))
  while field_shot "$SCRATCH/resumed.png" && says_paused "$SCRATCH/resumed.png"; do
    [ $SECONDS -le $deadline ] || fail "the band stays after the game resumed"
    sleep 0.2
  done
  kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null; GAME_PID=""
  stop_other
  [ "$(grep -cE '^(down|up) ' "$REC")" = "$keys" ] ||
    fail "the key that resumed reached the game: $(grep -nE '^(down|up) ' "$REC" | tail -n 4 | tr '\n' ' ')"
  "$REPLAY" "$REC" >/dev/null 2>"$SCRATCH/replay.err" || fail "the recording does not replay: $(cat "$SCRATCH/replay.err")"
  echo "ok: on Wayland the game paused at tick $at while another client had the keyboard, said so, waited for a key, and the key steered nothing"
}
for try in 1 2 3 4 5; do
  [ $try -eq 5 ] && fail "every game ended before the pause was checked"
  look_away_and_back && break
  [ $? -eq 2 ] || exit 1
  kill "$GAME_PID" 2>/dev/null; wait "$GAME_PID" 2>/dev/null; GAME_PID=""
  stop_other
done

# --- The compositor goes away: one line and status 1, as on X11 -------------
# A recorded game, stopped (SIGSTOP) and its last frame captured first: after
# the end its recording holds the ticks that frame shows, on whole lines.
# Once in many runs the nested weston has shown a frame whose men stood at
# the recording's last tick and whose bus stood at none of its last nine: one
# game that disagrees is looked at again, in two new games that must both
# agree. A recording that lacks its last ticks disagrees in nearly every game.
agreed=0 needed=1 disagreed=""
for try in 1 2 3 4 5 6 7; do
  [ $try -eq 7 ] && fail "no try left a frame to check the recording against"
  rm -f "$SCRATCH/wl.rec"
  start_game --record "$SCRATCH/wl.rec"
  # The game ticks once its window shows, and its recorder writes the ticks
  # every 64 (a second): it is stopped as soon as the first are on disk, as
  # a game here often ends within seconds, sooner than a busy machine can
  # capture the screen a few times.
  for _ in $(seq 1000); do
    grep -q '^tick' "$SCRATCH/wl.rec" 2>/dev/null && break
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.02
  done
  kill -STOP "$GAME_PID" 2>/dev/null
  grep -q '^tick' "$SCRATCH/wl.rec" 2>/dev/null || fail "the recorded game wrote no tick within 20 s"
  # Stopped, the game draws nothing more: its last frame is the one the
  # compositor shows once two captures of the field are alike.
  box=$(field_box) || fail "the game's window never showed on Wayland"
  for _ in $(seq 25); do
    crop "$SCRATCH/screen.png" "$box" "$SCRATCH/last.png"
    sleep 0.2
    box=$(field_box) || fail "the game's window went away on Wayland"
    crop "$SCRATCH/screen.png" "$box" "$SCRATCH/now.png"
    differ "$SCRATCH/last.png" "$SCRATCH/now.png" || break
  done
  mv "$SCRATCH/now.png" "$SCRATCH/last.png"
  if box_showing; then echo "note: the game ended before the check; again"; kill -CONT "$GAME_PID"; kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null; continue; fi
  [ "${box%%+*}" = 353x354 ] || fail "the client area is $box, not 353 x 354"
  kill -9 "$WESTON_PID"; wait "$WESTON_PID" 2>/dev/null; WESTON_PID=""
  kill -CONT "$GAME_PID"
  wait_exit "$GAME_PID" 5000; status=$?
  [ $status -eq 1 ] || fail "when the compositor went away the game gave status $status, not 1"
  GAME_PID=""
  [ "$(cat "$SCRATCH/stderr")" = "pukonbo: lost the connection to the display" ] ||
    fail "when the compositor went away the game wrote: $(cat "$SCRATCH/stderr")"
  [ "$(tail -c 1 "$SCRATCH/wl.rec" | od -An -c | tr -d ' ')" = '\n' ] ||
    fail "the recording does not end on a whole line: $(tail -c 40 "$SCRATCH/wl.rec")"
  "$REPLAY" "$SCRATCH/wl.rec" >/dev/null 2>"$SCRATCH/replay.err" ||
    fail "pukonbo-replay refuses the recording: $(cat "$SCRATCH/replay.err")"
  # The start counts too: the recording is on disk from its first tick, and
  # a game stopped then (its frame waiting on a busy compositor) still shows
  # the town as it opened.
  { echo state; echo "trace on"; cat "$SCRATCH/wl.rec"; } | "$REPLAY" >"$SCRATCH/states"
  python3 "$HERE/frame_check.py" "$SCRATCH/last.png" 1 none "$SCRATCH/states" "$HERE/../pictures/src" 9 \
    >"$SCRATCH/check"
  case $? in
    0) agreed=$((agreed + 1)); [ $agreed -ge $needed ] && break ;;
    3) echo "note: the frame showed nothing to check; again" ;;
    *)
      if [ -n "$disagreed" ]; then
        echo "$disagreed" >&2
        cat "$SCRATCH/check" >&2
        fail "the recording lacks the ticks of the last frame"
      fi
      disagreed="the first game that disagreed: $(cat "$SCRATCH/check")"
      echo "note: this frame disagrees with the recording; two new games must agree:" >&2
      cat "$SCRATCH/check" >&2
      agreed=0 needed=2
      ;;
  esac
  start_weston 1 640 640
done
echo "ok: losing the compositor ends the game with one line and status 1; its recording keeps $(tail -n 1 "$SCRATCH/check")"

# --- Scale 2: the field is drawn at twice the size, crisp -----------------------
# The game's surface has the output's scale from its first buffer on. On a
# busy machine the compositor has shown the new window's field one pixel
# short on every side (704 x 706) for a while, before the whole frame: the
# size is looked at again for a few seconds before it counts as wrong.
start_weston 2 800 800
start_game
for try in 1 2 3; do
  box=$(field_box) || fail "the game's window never showed on the doubled output"
  first=$box
  for _ in $(seq 25); do
    [ "${box%%+*}" = 706x708 ] && break
    box_showing && break
    sleep 0.2
    box=$(field_box) || fail "the game's window went away on the doubled output"
  done
  [ "$box" = "$first" ] || echo "note: on the doubled output the field first showed as $first, then as $box"
  box_showing && { new_game; continue; }
  break
done
[ "${box%%+*}" = 706x708 ] || fail "on a doubled output the client area is $box, not 706 x 708"
# A busy compositor has shown a frame that was not yet whole for a moment
# (one run in many beside two busy loops): the field is looked at again for a
# few seconds before it counts as blurred.
for _ in $(seq 15); do
  crop "$SCRATCH/screen.png" "$box" "$SCRATCH/double.png"
  no_score_line "$SCRATCH/double.png" 2
  convert "$SCRATCH/double.png" -sample 50% -sample 200% "$SCRATCH/resampled.png"
  differ "$SCRATCH/double.png" "$SCRATCH/resampled.png" || break
  sleep 0.2
  box=$(field_box) || fail "the game's window went away on the doubled output"
done
differ "$SCRATCH/double.png" "$SCRATCH/resampled.png" && fail "the doubled field is not crisp"
kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null; GAME_PID=""
echo "ok: on a doubled output the field is 706 x 708, crisp"

# The GAME OVER box on the doubled output: drawn at factor 2 through the
# high-density drawable, not a small box enlarged to 2 x 2 blocks.
start_game --play "$HERE/replays/banana_bus.script"
# A busy compositor may show the box a moment after its first pixels: its
# size is looked at until it is whole, or long after the script has ended.
gbox=""
for _ in $(seq 100); do
  capture "$SCRATCH/screen.png" 2>/dev/null && gbox=$(box_of "$SCRATCH/screen.png" "$BOXGREY" "$SEARCH") &&
    [ "${gbox%%+*}" = 480x224 ] && break
  sleep 0.1
done
[ "${gbox%%+*}" = 480x224 ] || fail "on a doubled output the box is ${gbox:-nowhere}, not 480 x 224"
crop "$SCRATCH/screen.png" "$gbox" "$SCRATCH/wlbox.png"
text=$(read_box "$SCRATCH/wlbox.png" 2) || exit 1
convert "$SCRATCH/wlbox.png" -sample 50% -sample 200% "$SCRATCH/wlbox-blocks.png"
differ "$SCRATCH/wlbox.png" "$SCRATCH/wlbox-blocks.png" || fail "the box on a doubled output is made of 2 x 2 blocks"
xdotool key Return
wait_exit "$GAME_PID" 5000 || true
kill "$GAME_PID" 2>/dev/null; wait "$GAME_PID" 2>/dev/null; GAME_PID=""
echo "ok: on a doubled output the box is 480 x 224, drawn at factor 2, and reads '$text'"
echo "wayland: all checks passed"
