#!/usr/bin/env bash
# The controls in the real window, under a private Xvfb:
#   controls_test.sh CASE PUKONBO PUKONBO_REPLAY [HELPER]
# CASE is one of:
#   scale       --scale 2 doubles the window, crisp; --scale wins over the
#               desktop's density; a factor too large falls back, with a line
#   fullscreen  under a window manager: --fullscreen covers the screen with
#               the field centred at a whole factor; F11 and Alt+Enter switch,
#               never reaching the game; the GAME OVER box shows on top
#   record      a game played with xdotool is recorded; pukonbo-replay ends
#               it at the same tick with the same text and places the sprites
#               where the window showed them (HELPER, end_state, gives the
#               catch under the box); --play ends it the same way;
#               a script without a game over leaves its last frame standing
#   gamepad     GAMEPAD_TEST, SDL's virtual joystick in the real window
#   golden      the frame and the GAME OVER box at factor 1, pixel for pixel
#               as tests/golden/ holds them
#   layout      on Russian and Greek layouts the key where Z is (by keycode,
#               through HELPER, press_key) drops the banana
#   pause       a second window takes the focus during a recorded game: no
#               tick is recorded while it has it, the field says "Paused",
#               the game waits for a key once looked at again, and that key
#               steers nothing; with --no-pause the game runs on
#   present     HELPER (present_test): a key's turn of the hero is on screen
#               at the first tick after the game heard it, with and without
#               a pad plugged in
# A game may end by itself at any moment: a check that a GAME OVER box
# spoils is started again in a new game.
set -uo pipefail
case_name=$1 GAME=$2 REPLAY=$3 GAMEPAD_TEST=${4:-} HELPER=${4:-}
HERE=$(cd "$(dirname "$0")" && pwd)
PICTURES="$HERE/../pictures/src"
. "$HERE/xvfb.sh"
start_xvfb || exit 1

start_game() {  # ARGS...: starts the game and sets WIN
  "$GAME" "$@" 2>"$SCRATCH/stderr" &
  GAME_PID=$!
  WIN=$(window_id "Pukonbo ver1.00" 10) || fail "no window for pukonbo $*"
}
stop_game() {  # SIGTERM is a quit, as the close box is
  kill "$GAME_PID" 2>/dev/null
  wait "$GAME_PID" 2>/dev/null
  GAME_PID=""
}
# over STEP: true, with a note, when the game has ended before STEP.
over() {
  window_id "GAME OVER" 0 >/dev/null || return 1
  echo "note: the game ended before ${1:-the check}; again in a new game"
}
size_of() { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
at_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x "," y }'
}
# crisp FILE FACTOR: every FACTOR x FACTOR block of the picture is one
# colour, but for the score line (no_score_line; see score_line_at).
crisp() {
  local size
  no_score_line "$1" "$2"
  size=$(identify -format '%wx%h' "$1")
  convert "$1" -sample "$((${size%x*} / $2))x$((${size#*x} / $2))!" -sample "$size!" "$SCRATCH/resampled.png"
  ! differ "$1" "$SCRATCH/resampled.png"
}
# Tries a check up to five times, each in a new game; the check returns 2
# when the game ended too early for it.
retry() {
  local try
  for try in 1 2 3 4 5; do
    "$@"
    case $? in
      0) return 0 ;;
      2) stop_game ;;
      *) fail "$1" ;;
    esac
  done
  fail "every game ended before '$1' was done"
}

# A game that ends within seconds, the same way every time (SCORE 0), and a
# script that never ends, whose last frame stands.
ENDING="$HERE/replays/banana_bus.script"
printf 'seed 1\ntick 64\n' >"$SCRATCH/still.script"

# still_shot FILE: the window once the still script has run out, that is
# once two captures a moment apart agree (a busy machine may run it late).
still_shot() {
  local i
  sleep 1
  import -window "$WIN" "$1"
  for i in $(seq 30); do
    sleep 0.3
    import -window "$WIN" "$SCRATCH/still-again.png"
    differ "$1" "$SCRATCH/still-again.png" || return 0
    cp "$SCRATCH/still-again.png" "$1"
  done
  fail "the still script's frame kept changing"
}

# box_at FACTOR ARGS...: the GAME OVER box of the game started with ARGS is
# FACTOR times 240 x 112, centred over the window, and reads its score line.
box_at() {
  local f=$1 text
  shift
  start_game "$@"
  BOX=$(window_id "GAME OVER" 30) || fail "$*: no GAME OVER box"
  sleep 0.3
  [ "$(size_of "$BOX")" = "$((240 * f))x$((112 * f))" ] ||
    fail "$*: the box is $(size_of "$BOX"), not $((240 * f)) x $((112 * f))"
  IFS=x read -r ww wh <<<"$(size_of "$WIN")"
  IFS=, read -r wx wy <<<"$(at_of "$WIN")"
  IFS=, read -r bx by <<<"$(at_of "$BOX")"
  [ $((bx - wx)) -eq $(((ww - 240 * f) / 2)) ] && [ $((by - wy)) -eq $(((wh - 112 * f) / 2)) ] ||
    fail "$*: the box at $bx,$by is not centred over the window at $wx,$wy"
  import -window "$BOX" "$SCRATCH/box.png"
  text=$(read_box "$SCRATCH/box.png" "$f") || exit 1
  xprop -id "$BOX" WM_TRANSIENT_FOR | grep -q "# $WIN" ||
    fail "$*: the box is not transient for the game's window"
  xdotool key Return
  wait_exit "$GAME_PID" 2000 || fail "$*: closing the box gave status $?"
  GAME_PID=""
  echo "ok: $*: the box is $((240 * f)) x $((112 * f)), centred, owned, and reads '$text'"
}

case "$case_name" in
scale)
  double() {
    start_game --scale 2
    [ "$(size_of "$WIN")" = 706x708 ] || fail "--scale 2 gives $(size_of "$WIN"), not 706x708"
    sleep 0.2
    import -window "$WIN" "$SCRATCH/double.png"
    over "the picture" && return 2
    crisp "$SCRATCH/double.png" 2 || fail "the doubled field is not crisp"
    stop_game
  }
  retry double
  echo "ok: --scale 2 gives 706 x 708, crisp"

  # A dense desktop would double it; the command line says 1.
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
  start_game --scale=1
  [ "$(size_of "$WIN")" = 353x354 ] || fail "at 192 dpi --scale 1 gives $(size_of "$WIN")"
  stop_game
  xprop -root -remove RESOURCE_MANAGER
  echo "ok: --scale 1 wins over a desktop at 192 dpi"

  # 8 x 353 does not fit 1600 x 1200; 3 is the largest that does.
  start_game --scale 8
  [ "$(size_of "$WIN")" = 1059x1062 ] || fail "--scale 8 gives $(size_of "$WIN"), not 1059x1062"
  [ "$(cat "$SCRATCH/stderr")" = "pukonbo: --scale 8 does not fit the screen (1600 x 1200); using 3" ] ||
    fail "--scale 8 said: $(cat "$SCRATCH/stderr")"
  stop_game
  echo "ok: --scale 8 falls back to 3 with one line: the window is 1059 x 1062"

  # The GAME OVER box at the field's factor.
  box_at 2 --scale 2 --play "$ENDING"
  box_at 3 --scale 3 --play "$ENDING"

  # The score line at factor 2 is the font at 24 pt, not 12 pt in 2 x 2 blocks.
  start_game --scale 2 --play "$SCRATCH/still.script"
  still_shot "$SCRATCH/still2.png"
  stop_game
  crop "$SCRATCH/still2.png" 200x40+0+0 "$SCRATCH/line.png"
  convert "$SCRATCH/line.png" -sample 50% -sample 200% "$SCRATCH/line-blocks.png"
  differ "$SCRATCH/line.png" "$SCRATCH/line-blocks.png" || fail "the score line at factor 2 is made of 2 x 2 blocks"
  convert -size 200x40 xc:'#C6C6C6' -font "$HERE/../fonts/DejaVuSans-Bold.ttf" -density 72 -pointsize 24 \
    -fill '#282420' -annotate +0+24 'SCORE 0' "$SCRATCH/line24.png"
  ink "$SCRATCH/line.png" "$SCRATCH/line-ink.png"
  ink "$SCRATCH/line24.png" "$SCRATCH/line24-ink.png"
  got=$(identify -format '%wx%h' "$SCRATCH/line-ink.png")
  want=$(identify -format '%wx%h' "$SCRATCH/line24-ink.png")
  [ "$got" = "$want" ] || fail "the score line's ink is $got at factor 2, the font's at 24 pt $want"
  apart=$(compare -metric AE "$SCRATCH/line-ink.png" "$SCRATCH/line24-ink.png" null: 2>&1)
  dark=$(convert "$SCRATCH/line24-ink.png" -format '%[fx:int(mean*w*h)]' info:)
  [ "${apart%% *}" -le $((dark / 8)) ] ||
    fail "the score line at factor 2 differs from the font at 24 pt in $apart of $dark ink pixels"
  echo "ok: the score line at factor 2 is the font at 24 pt ($got, $apart of $dark ink pixels apart), not 2 x 2 blocks"
  ;;

fullscreen)
  # Fullscreen is the window manager's to grant: a small one that does it.
  evilwm -fn fixed >"$SCRATCH/wm.log" 2>&1 &
  WM_PID=$!
  trap 'kill "$WM_PID" 2>/dev/null; cleanup_xvfb' EXIT
  sleep 0.5
  kill -0 "$WM_PID" || fail "the window manager did not start: $(cat "$SCRATCH/wm.log")"
  # Where the field lies on a 1600 x 1200 screen: factor 3, centred.
  FIELD=1059x1062+270+69
  is_full() { [ "$(size_of "$WIN")" = 1600x1200 ] && [ "$(at_of "$WIN")" = 0,0 ]; }
  wait_for() {  # CONDITION: up to 3 seconds
    local i
    for i in $(seq 30); do "$@" && return 0; sleep 0.1; done
    return 1
  }
  toggle() {  # KEYS: pressed with the pointer over the game, so it has the focus
    xdotool mousemove 800 600 sleep 0.1 key "$1"
  }
  # A script without draws plays to its last tick with no end, so nothing
  # spoils these checks: --play heeds the window's keys and no other.
  printf 'tick 1000000\n' >"$SCRATCH/endless.script"
  start_game --fullscreen --play "$SCRATCH/endless.script"
  wait_for is_full || fail "--fullscreen: the window is $(size_of "$WIN") at $(at_of "$WIN")"
  sleep 0.3
  import -window root "$SCRATCH/full.png"
  [ "$(convert "$SCRATCH/full.png" -fill white +opaque black -fill black -opaque black -negate \
    -format '%@' info:)" = "$FIELD" ] || fail "the field is not at $FIELD"
  crop "$SCRATCH/full.png" "$FIELD" "$SCRATCH/field.png"
  crisp "$SCRATCH/field.png" 3 || fail "the fullscreen field is not crisp"
  toggle F11
  wait_for eval '[ "$(size_of "$WIN")" = 353x354 ]' || fail "F11: the window is $(size_of "$WIN")"
  toggle alt+Return
  wait_for is_full || fail "Alt+Enter: the window is $(size_of "$WIN")"
  stop_game
  echo "ok: --fullscreen covers 1600 x 1200 with the field at $FIELD, crisp; F11 and Alt+Enter switch"

  # A game played and recorded: the switches at once, then its own end.
  full() {
    start_game --fullscreen --record "$SCRATCH/full.rec"
    wait_for is_full || fail "--fullscreen: the window is $(size_of "$WIN") at $(at_of "$WIN")"
    toggle F11
    wait_for eval '[ "$(size_of "$WIN")" = 353x354 ]' || { over F11 && return 2; fail "F11: the window is $(size_of "$WIN")"; }
    toggle alt+Return
    wait_for is_full || { over Alt+Enter && return 2; fail "Alt+Enter: the window is $(size_of "$WIN")"; }
    over "the end of the switching" && return 2
    return 0
  }
  retry full
  # The game ends by itself; its box shows over the fullscreen field.
  BOX=$(window_id "GAME OVER" 90) || fail "no GAME OVER box within 90 s"
  is_full || fail "the game left fullscreen at its end"
  sleep 0.3
  import -window "$BOX" "$SCRATCH/box.png"
  import -window root "$SCRATCH/screen.png"
  read -r bw bh < <(identify -format '%w %h' "$SCRATCH/box.png")
  IFS=, read -r bx by < <(at_of "$BOX")
  crop "$SCRATCH/screen.png" "${bw}x${bh}+$bx+$by" "$SCRATCH/box-on-screen.png"
  differ "$SCRATCH/box.png" "$SCRATCH/box-on-screen.png" && fail "the GAME OVER box is not on top"
  # At the field's factor, 3, centred over the field, owned by the game's window.
  [ "${bw}x$bh" = 720x336 ] || fail "the fullscreen box is ${bw} x $bh, not 720 x 336 (factor 3)"
  # (within the window manager's border of a pixel)
  [ $((bx - 440)) -ge 0 ] && [ $((bx - 440)) -le 2 ] && [ $((by - 432)) -ge 0 ] && [ $((by - 432)) -le 2 ] ||
    fail "the fullscreen box is at $bx,$by, not centred at 440,432"
  text=$(read_box "$SCRATCH/box.png" 3) || exit 1
  xprop -id "$BOX" WM_TRANSIENT_FOR | grep -q "# $WIN" || fail "the box is not transient for the game"
  echo "ok: the fullscreen box is 720 x 336 at the centre and reads '$text'"
  toggle Return
  wait_exit "$GAME_PID" 2000 || fail "closing the box gave status $?"
  GAME_PID=""
  # The window's keys never reached the game: no F11 (255), no Enter (13).
  grep -Eq '^(down|up) (13|255)( |$)' "$SCRATCH/full.rec" && fail "the game heard F11 or Enter"
  grep -q '^tick' "$SCRATCH/full.rec" || fail "nothing was recorded"
  echo "ok: the GAME OVER box shows on top in fullscreen; the game heard neither F11 nor Enter"
  ;;

record)
  REC="$SCRATCH/game.rec"
  # ends TAG: the box of a game that ended, read and placed against the replay.
  check_end() {
    local tag=$1 status
    BOX=$(window_id "GAME OVER" 90) || fail "$tag: no GAME OVER box within 90 s"
    sleep 0.3
    import -window "$WIN" "$SCRATCH/$tag-frame.png"
    import -window "$BOX" "$SCRATCH/$tag-box.png"
    IFS=, read -r wx wy < <(at_of "$WIN")
    IFS=, read -r bx by < <(at_of "$BOX")
    read -r bw bh < <(identify -format '%w %h' "$SCRATCH/$tag-box.png")
    # Under the box stands the catch itself, whatever the machine's pace.
    python3 "$HERE/frame_check.py" "$SCRATCH/$tag-frame.png" 3 "$((bx - wx)),$((by - wy)),$bw,$bh" \
      "$SCRATCH/states" "$PICTURES" 1 >"$SCRATCH/$tag-check"
    status=$?
    sed "s/^/  $tag: /" "$SCRATCH/$tag-check"
    xdotool key Return
    wait_exit "$GAME_PID" 2000 || fail "$tag: closing the box gave status $?"
    GAME_PID=""
    return $status
  }
  # The recording is complete only once the game ends; replay it after.
  play_one_then_replay() {
    start_game --scale 3 --record "$REC"
    xdotool keydown Right sleep 0.3 keydown Down sleep 0.4 keyup Down sleep 0.1 keyup Right key z
    BOX=$(window_id "GAME OVER" 90) || fail "no GAME OVER box within 90 s"
    # Flushed before the box opened: the file holds the whole game already.
    "$REPLAY" "$REC" >"$SCRATCH/replay.out" 2>"$SCRATCH/replay.err" ||
      fail "pukonbo-replay: $(cat "$SCRATCH/replay.err")"
    { echo "trace on"; cat "$REC"; } | "$REPLAY" >"$SCRATCH/states"
    # The box shows over the catch, a frame the tool leaves unprinted.
    "$HELPER" "$REC" >>"$SCRATCH/states" || fail "no last frame of the recording"
    check_end recorded
    case $? in 0) return 0 ;; 3) return 2 ;; *) fail "the replay does not place the sprites where the window showed them" ;; esac
  }
  retry play_one_then_replay
  grep -q '^seed [0-9]' "$REC" || fail "no seed in the recording"
  # Its first line names the game and its version, as --version does.
  named=$("$GAME" --version)
  head -1 "$REC" | grep -qF "# $named: " || fail "the recording's first line does not name '$named': $(head -1 "$REC")"
  grep -q '^down 39$' "$REC" && grep -q '^up 39$' "$REC" || echo "note: the game ended before the keys"
  # The same game-over tick and text.
  ticks=$(awk '$1 == "tick" { n += (NF > 1 ? $2 : 1) } END { print n }' "$REC")
  line=$(tail -n 1 "$SCRATCH/replay.out")
  [[ "$line" =~ ^\{\"gameover\":\{\"tick\":$ticks,\"title\":\"GAME\ OVER\",\"text\":\"(SCORE [0-9]+)\"\}\}$ ]] ||
    fail "the replay of $ticks recorded ticks ends with: $line"
  text=${BASH_REMATCH[1]}
  convert "$SCRATCH/recorded-box.png" -scale 300% -colorspace Gray "$SCRATCH/box-big.png"
  shown=$(tesseract "$SCRATCH/box-big.png" - --psm 6 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  # The reader may take the score's 0 for an O, or its 1 for an l.
  [[ "$shown" =~ ^SCORE\ ([0-9OoIl|]+)$ ]] && shown="SCORE $(tr 'OoIl|' '00111' <<<"${BASH_REMATCH[1]}")"
  [ "$shown" = "$text" ] || fail "the window's box reads '$shown', the replay '$text'"
  echo "ok: recorded and replayed, both end at tick $ticks with '$text'"

  # Played back in the window, at 64 ticks a second, deaf to the game's
  # keys (Left and Right seek a watched replay; Down and Z are the game's).
  start_game --scale 3 --play "$REC"
  xdotool key Down key z
  check_end played
  [ $? -eq 0 ] || fail "--play does not show the sprites where the replay places them"
  differ "$SCRATCH/recorded-box.png" "$SCRATCH/played-box.png" && fail "--play ends with another box"
  echo "ok: --play ends the same way, its keys ignored"

  # A script without a game over: its last frame stands until the window closes.
  printf 'down 39\ntick 8\nup 39\n' >"$SCRATCH/walk.script"
  { cat "$SCRATCH/walk.script"; echo state; } | "$REPLAY" >"$SCRATCH/states"
  start_game --scale 3 --play "$SCRATCH/walk.script"
  sleep 1
  import -window "$WIN" "$SCRATCH/walk1.png"
  sleep 0.5
  import -window "$WIN" "$SCRATCH/walk2.png"
  kill -0 "$GAME_PID" || fail "the played script closed the window"
  differ "$SCRATCH/walk1.png" "$SCRATCH/walk2.png" && fail "the game goes on after its script"
  python3 "$HERE/frame_check.py" "$SCRATCH/walk1.png" 3 none "$SCRATCH/states" "$PICTURES" ||
    fail "the last frame does not show the script's end"
  stop_game
  echo "ok: a script without a game over leaves its last frame until the window closes"
  ;;

gamepad)
  timeout 60 "$GAMEPAD_TEST" || fail "the gamepad test failed (status $?)"
  ;;

present)
  timeout 90 "$HELPER" || fail "a turn was not on screen before the next tick (status $?)"
  timeout 90 "$HELPER" pad || fail "with a pad, a turn was not on screen before the next tick (status $?)"
  ;;

pause)
  REC="$SCRATCH/pause.rec"
  # paused_within SECONDS: true once the window shows the band (captured in paused.png).
  paused_within() {
    local deadline=$((SECONDS + $1))
    while [ $SECONDS -le $deadline ]; do
      import -window "$WIN" "$SCRATCH/paused.png"
      says_paused "$SCRATCH/paused.png" && return 0
      sleep 0.1
    done
    return 1
  }
  xmessage -title Elsewhere "another window" &
  OTHER_PID=$!
  OTHER=$(window_id Elsewhere 10) || fail "no second window"
  look_away_and_back() {
    start_game --record "$REC"
    xdotool windowfocus --sync "$WIN"
    # A right arrow held as the focus goes: its release reaches the game
    # before the pause, as when the player lets go.
    grown_past "$REC" 0 10 || fail "nothing recorded within 10 s"
    xdotool keydown Right
    xdotool windowfocus --sync "$OTHER"
    xdotool keyup Right
    over "the pause" && return 2
    paused_within 10 || { over "the pause" && return 2; fail "the field never says Paused"; }
    # Flushed at the pause: the recording holds every tick run.
    local at=$(ticks_in "$REC")
    cp "$SCRATCH/paused.png" "$SCRATCH/paused-first.png"
    # Two seconds would run 128 ticks, and write them out twice.
    sleep 2
    [ "$(ticks_in "$REC")" = "$at" ] || fail "ticks ran while another window had the focus: $at, then $(ticks_in "$REC")"
    import -window "$WIN" "$SCRATCH/paused-later.png"
    differ "$SCRATCH/paused-first.png" "$SCRATCH/paused-later.png" && fail "the field moved while paused"
    grep -q '^down 39$' "$REC" && grep -q '^up 39$' "$REC" || fail "the arrow held as the focus went is not pressed and released in the recording"
    # Looked at again, the game waits for a key.
    xdotool windowfocus --sync "$WIN"
    sleep 1
    import -window "$WIN" "$SCRATCH/back.png"
    says_paused "$SCRATCH/back.png" || fail "the game resumed by itself"
    [ "$(ticks_in "$REC")" = "$at" ] || fail "ticks ran before a key was pressed"
    # A key resumes: ticks run again, and the game never hears that key.
    xdotool key Right
    grown_past "$REC" "$at" 10 || fail "no tick after the key"
    import -window "$WIN" "$SCRATCH/resumed.png"
    says_paused "$SCRATCH/resumed.png" && fail "the band stays after the game resumed"
    stop_game
    [ "$(grep -c '^down 39$' "$REC")" = 1 ] && [ "$(grep -c '^up 39$' "$REC")" = 1 ] ||
      fail "the key that resumed reached the game: $(grep -n ' 39$' "$REC" | tr '\n' ' ')"
    "$REPLAY" "$REC" >/dev/null 2>"$SCRATCH/replay.err" || fail "the recording does not replay: $(cat "$SCRATCH/replay.err")"
    echo "ok: paused at tick $at while another window had the focus, said so, waited for a key, and the key steered nothing"
  }
  retry look_away_and_back
  [ -n "${PAUSE_SHOTS:-}" ] && cp "$SCRATCH/paused-first.png" "$PAUSE_SHOTS/desktop-paused.png"

  # --no-pause: the game runs on without the focus.
  runs_on() {
    start_game --no-pause --record "$REC"
    xdotool windowfocus --sync "$WIN"
    grown_past "$REC" 0 10 || fail "nothing recorded within 10 s"
    xdotool windowfocus --sync "$OTHER"
    local at=$(ticks_in "$REC")
    grown_past "$REC" $((at + 64)) 10 || { over "running on" && return 2; fail "--no-pause: the game stopped with the focus"; }
    import -window "$WIN" "$SCRATCH/no-pause.png"
    says_paused "$SCRATCH/no-pause.png" && fail "--no-pause: the field says Paused"
    stop_game
    echo "ok: --no-pause runs on without the focus (past tick $((at + 64)))"
  }
  retry runs_on
  kill "$OTHER_PID"
  ;;

golden)
  # Factor 1 draws as it always has: the frame of a still script, then the
  # box of a game that ends the same way every time.
  start_game --play "$SCRATCH/still.script"
  still_shot "$SCRATCH/frame.png"
  stop_game
  apart=$(compare -metric AE "$SCRATCH/frame.png" "$HERE/golden/frame_1x.png" null: 2>&1)
  [ "$apart" = 0 ] || fail "the 1x frame differs from tests/golden/frame_1x.png in $apart pixels"
  start_game --play "$ENDING"
  BOX=$(window_id "GAME OVER" 30) || fail "no GAME OVER box"
  # A box may be mapped a moment before it is drawn: a few looks.
  for _ in $(seq 20); do
    sleep 0.25
    import -window "$BOX" "$SCRATCH/box.png"
    apart=$(compare -metric AE "$SCRATCH/box.png" "$HERE/golden/box_1x.png" null: 2>&1)
    [ "$apart" = 0 ] && break
  done
  [ "$apart" = 0 ] || fail "the 1x box differs from tests/golden/box_1x.png in $apart pixels"
  stop_game
  echo "ok: the 1x frame and box are pixel for pixel the golden ones"
  ;;

layout)
  # The key at keycode 52 is Z on a US keyboard, "я" on a Russian one and
  # "ζ" on a Greek one. The hero first faces right (a banana needs a pose).
  for layout in ru gr; do
    setxkbmap -layout "$layout" || fail "setxkbmap cannot set $layout"
    drop() {
      start_game --record "$SCRATCH/$layout.rec"
      xdotool mousemove 800 600 sleep 0.1 keydown Right sleep 0.1 keyup Right
      "$HELPER" 52 || fail "press_key failed"
      sleep 0.3
      over "the banana" && return 2
      stop_game
      # The hero walks while Right is held: on a busy machine the release
      # may come so late that the hero stands at the right edge, where a
      # banana cannot go. That is the game's rule, not the layout's fault.
      { sed '/^down 90$/q' "$SCRATCH/$layout.rec"; echo state; } | "$REPLAY" | tail -n 1 >"$SCRATCH/at_z"
      if grep -q '"ZumikaX":\(29[0-9]\|3[0-9][0-9]\),' "$SCRATCH/at_z"; then
        echo "note: the hero reached the right edge before Z; again in a new game"
        return 2
      fi
      return 0
    }
    retry drop
    grep -q '^down 90$' "$SCRATCH/$layout.rec" || fail "$layout: the Z key was recorded as: $(grep -E '^(down|up) ' "$SCRATCH/$layout.rec" | tr '\n' ' ')"
    { cat "$SCRATCH/$layout.rec"; echo state; } | "$REPLAY" | tail -n 1 >"$SCRATCH/state"
    grep -q '"BananaX":-100,' "$SCRATCH/state" && fail "$layout: the banana did not drop"
    echo "ok: $layout: the key where Z is gave 'down 90', and the banana dropped at $(grep -o '"BananaX":[0-9-]*,"BananaY":[0-9-]*' "$SCRATCH/state")"
  done
  setxkbmap -layout us
  ;;
*)
  echo "controls_test.sh: unknown case $case_name" >&2
  exit 2
  ;;
esac
echo "controls ($case_name): all checks passed"
