#!/usr/bin/env bash
# Faults in the real window, under an Xvfb of our own:
#   window_faults_test.sh CASE GAME CLOSE_WINDOW [SUPPRESSIONS]
# CASE is one of:
#   close_in_play        closing the window during play ends with status 0
#   close_at_game_over   closing it while the "GAME OVER" box is open, too
#   close_the_box        closing the box itself, too
#   key_flood            a thousand key events in about a second leave the game ticking
#   valgrind             a short run under valgrind loses no block from our code
#   lost_display         losing the X server ends the game with one line and status 1
#   lost_display_at_game_over   the same while the box is open
#   no_display           without a display the game refuses to start, in one line
#   lost_display_recording   losing the X server keeps the whole recording
#   broken_connection    the same when the game learns of it by a write that
#                        fails (EPIPE), not by a read: never killed by SIGPIPE
#   signal_recording     hangup, terminate and interrupt end a recorded game
#                        the ordinary way, with its whole recording
#   full_disk            a recording that cannot be written whole during
#                        play: one line, status 1, and what was written kept
#   lost_display_full_disk   the same, then the X server lost: whole lines kept
#   killed_recording     a game killed by SIGKILL, which no handler sees, keeps
#                        what it recorded up to a second before, on whole lines
# For the recordings: the game is stopped (SIGSTOP) and its last frame
# captured; after the end the recording must still hold the ticks that frame
# shows, among its last few (the game may run a few more once it goes on),
# end on a whole line and play with pukonbo-replay. Without the save at the
# end up to a second of ticks was lost.
# "Ends" is bounded at a few seconds to tell an end from a hang; the time it
# took is printed, not asserted: the machines are shared.
set -uo pipefail
case_name="$1" game="$2" close_window="$3" suppressions="${4:-}"
replay="${REPLAY:-$(dirname "$game")/pukonbo-replay}"
pictures="$(cd "$(dirname "$0")/../pictures/src" && pwd)"

. "$(dirname "$0")/xvfb.sh"
work="$SCRATCH"
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$work"
}
# Kills our X server as a crash would; it leaves its socket and lock behind.
crash_xvfb() {
  kill -9 "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  rm -f "/tmp/.X11-unix/X$XVFB_NUMBER" "/tmp/.X$XVFB_NUMBER-lock"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($case_name): $*" >&2
  [ -s "$work/game.err" ] && sed 's/^/  game: /' "$work/game.err" | tail -n 40 >&2
  [ -s "$work/valgrind.log" ] && sed 's/^/  valgrind: /' "$work/valgrind.log" | tail -n 60 >&2
  exit 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The id of the window with this exact name, waiting up to $2 seconds.
find_window() {
  local name="$1" deadline=$(($(now_ms) + $2 * 1000)) id
  # At least one look, also when asked to wait 0 seconds.
  while :; do
    id="$(xwininfo -root -tree 2>/dev/null | awk -v n="\"$name\":" 'index($0, n) { print $1; exit }')"
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.05
  done
}

start_game() {
  "$@" 2>"$work/game.err" &
  game_pid=$!
  main_window="$(find_window "Pukonbo ver1.00" "${WINDOW_WAIT:-20}")" && return
  kill -0 "$game_pid" 2>/dev/null || { wait "$game_pid"; fail "the game ended with status $? before its window showed"; }
  fail "the window never showed"
}

# Waits for the game to end within $1 seconds; sets status and took_ms.
wait_end() {
  local from="$(now_ms)" deadline=$(($(now_ms) + $1 * 1000))
  while kill -0 "$game_pid" 2>/dev/null; do
    [ "$(now_ms)" -ge "$deadline" ] && fail "the game did not end within $1 s"
    sleep 0.01
  done
  took_ms=$(($(now_ms) - from))
  wait "$game_pid"
  status=$?
  game_pid=""
}

game_over_box() {
  find_window "GAME OVER" 60 || fail "no GAME OVER box within 60 s"
}

close() { "$close_window" "$1" || fail "could not send the close message to $1"; }

expect_status() {
  [ "$status" -eq "$1" ] || fail "status $status, expected $1"
  echo "$case_name: status $status after ${took_ms} ms"
}


# check_recording FILE SHOT LAST: FILE ends on a whole line, plays, and holds
# the ticks the frame in SHOT showed among its LAST last states. Status 3
# when the frame shows nothing that can be checked.
check_recording() {
  local ticks
  [ -s "$1" ] || fail "the recording $1 is empty"
  [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] || fail "the recording does not end on a whole line: $(tail -c 40 "$1")"
  "$replay" "$1" >/dev/null 2>"$work/replay.err" || fail "pukonbo-replay refuses the recording: $(cat "$work/replay.err")"
  # The start counts too: the recording is on disk from its first tick.
  { echo state; echo "trace on"; cat "$1"; } | "$replay" >"$work/states" 2>/dev/null
  ticks=$(awk '$1 == "tick" { n += (NF > 1 ? $2 : 1) } END { print n + 0 }' "$1")
  python3 "$(dirname "$0")/frame_check.py" "$2" 1 none "$work/states" "$pictures" "$3" >"$work/check"
  case $? in
    0) echo "$case_name: $ticks ticks recorded; $(tail -n 1 "$work/check")" ;;
    3) return 3 ;;
    *) cat "$work/check" >&2; fail "the recording ($ticks ticks) lacks the ticks of the last frame" ;;
  esac
}

# freeze_and_shoot: stops the game and captures its window as it last drew
# it; false when a GAME OVER box is in the way.
freeze_and_shoot() {
  sleep "${1:-1.5}"
  find_window "GAME OVER" 0 >/dev/null && return 1
  kill -STOP "$game_pid"
  sleep 0.1
  import -window "$main_window" "$work/frame.png" || fail "cannot capture the window"
  find_window "GAME OVER" 0 >/dev/null && { kill -CONT "$game_pid"; return 1; }
  return 0
}
# again: the game is ended, for a new try.
again() {
  kill -CONT "$game_pid" 2>/dev/null
  kill -9 "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=""
}

expect_lost_display() {
  expect_status 1
  [ "$(cat "$work/game.err")" = "pukonbo: lost the connection to the display" ] ||
    fail "expected one line 'pukonbo: lost the connection to the display', got: $(cat "$work/game.err")"
}
# lose_recorded_game LOSE READY GAME...: a recorded game, frozen and its
# frame captured, loses its display by LOSE; it must end with the one line,
# status 1 and a recording that holds that frame. READY readies the display
# for another try when the frame showed nothing to check.
lose_recorded_game() {
  local lose="$1" ready="$2" try
  shift 2
  for try in 1 2 3 4 5; do
    start_game "$@" --record "$work/game.rec"
    freeze_and_shoot || { again; continue; }
    "$lose"
    kill -CONT "$game_pid"
    wait_end 5
    expect_lost_display
    check_recording "$work/game.rec" "$work/frame.png" 9
    [ $? -eq 0 ] && exit 0
    "$ready"
  done
  fail "no try left a frame to check"
}

if [ "$case_name" = no_display ]; then
  # No server at all, then a display where nobody answers
  for display in "" ":$((RANDOM % 1000 + 3000))"; do
    DISPLAY="$display" "$game" 2>"$work/game.err" &
    game_pid=$!
    wait_end 10
    expect_status 1
    message="$(tail -n 1 "$work/game.err")"
    [[ "$message" == "pukonbo: cannot open a window: "* ]] ||
      fail "expected 'pukonbo: cannot open a window: ...' as the last line, got: $message"
  done
  exit 0
fi

start_xvfb || fail "cannot start Xvfb"
case "$case_name" in
  close_in_play)
    start_game "$game"
    sleep 0.5
    close "$main_window"
    wait_end 5
    expect_status 0
    ;;
  close_at_game_over | close_the_box)
    start_game "$game"
    box="$(game_over_box)"
    sleep 0.2
    if [ "$case_name" = close_at_game_over ]; then close "$main_window"; else close "$box"; fi
    wait_end 5
    expect_status 0
    ;;
  key_flood)
    # A game may end by itself during the flood (nobody defends the bus);
    # that shows nothing, so such a try is made again.
    keys=()
    for k in Left Up Right Down z z a Escape space Return Shift_L x F1 Tab 5; do keys+=("$k"); done
    flood=()
    for i in $(seq 0 999); do flood+=("${keys[$((i * 7 % ${#keys[@]}))]}"); done
    # A busy machine sends the flood slowly, and many games end within seconds.
    for try in 1 2 3 4 5 6; do
      start_game "$game"
      xdotool windowfocus --sync "$main_window" 2>/dev/null || fail "cannot focus the window"
      from="$(now_ms)"
      xdotool key --delay 1 "${flood[@]}" || fail "xdotool could not send the keys"
      echo "key_flood: 1000 key presses and releases sent in $(($(now_ms) - from)) ms"
      # A game that ended by itself in the flood had its GAME OVER box closed
      # by Return, Space or Escape: status 0 is a game that ended, not a death.
      if ! kill -0 "$game_pid" 2>/dev/null; then
        wait "$game_pid"; status=$?; game_pid=""
        [ "$status" -eq 0 ] || fail "the game died in the flood (status $status)"
        echo "key_flood: try $try ended in a game over, closed by the flood; again"
        continue
      fi
      if ! find_window "GAME OVER" 0 >/dev/null; then
        if ! { import -window "$main_window" "$work/a.png" && sleep 0.3 &&
               import -window "$main_window" "$work/b.png"; }; then
          # Keys still queued in the game may close a late GAME OVER box.
          wait_end 5
          [ "$status" -eq 0 ] || fail "the game died after the flood (status $status)"
          echo "key_flood: try $try ended in a game over right after the flood; again"
          continue
        fi
        if ! find_window "GAME OVER" 0 >/dev/null; then
          differ="$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)"
          [ "${differ%% *}" != 0 ] || fail "the screen did not change after the flood: the game stopped ticking"
          echo "key_flood: the game still ticks ($differ pixels changed in 0.3 s)"
          close "$main_window"
          wait_end 5
          expect_status 0
          exit 0
        fi
      fi
      echo "key_flood: try $try ended in a game over; again"
      close "$main_window"
      wait_end 5
    done
    fail "every try ended in a game over before the check"
    ;;
  valgrind)
    WINDOW_WAIT=60 start_game valgrind --leak-check=full --show-leak-kinds=definite \
      --errors-for-leak-kinds=definite --error-exitcode=99 --num-callers=40 \
      ${suppressions:+--suppressions="$suppressions"} --log-file="$work/valgrind.log" "$game"
    sleep 3
    close "$main_window"
    wait_end 120
    if [ "$status" -eq 99 ]; then
      cat "$work/valgrind.log" >&2
      fail "valgrind found definitely lost blocks or memory errors"
    fi
    grep -E 'definitely lost|ERROR SUMMARY' "$work/valgrind.log"
    expect_status 0
    ;;
  lost_display | lost_display_at_game_over)
    start_game "$game"
    if [ "$case_name" = lost_display ]; then sleep 0.5; else game_over_box >/dev/null; fi
    crash_xvfb
    wait_end 5
    expect_lost_display
    ;;
  lost_display_recording)
    restart_xvfb() { start_xvfb || fail "cannot start Xvfb again"; }
    lose_recorded_game crash_xvfb restart_xvfb "$game"
    ;;
  broken_connection)
    # The game reaches the Xvfb through x_proxy.py on a display of its own,
    # with our cookie.
    proxy=""
    for n in $(seq 150 199); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
      grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix && continue
      proxy=$n
      break
    done
    [ -n "$proxy" ] || fail "no free display number for the proxy"
    xauth -q add ":$proxy" . "$(xauth list ":$XVFB_NUMBER" | awk '{ print $3; exit }')"
    python3 "$(dirname "$0")/x_proxy.py" "/tmp/.X11-unix/X$proxy" "/tmp/.X11-unix/X$XVFB_NUMBER" \
      "$work/break" &
    proxy_pid=$!
    trap 'kill "$proxy_pid" 2>/dev/null; rm -f "/tmp/.X11-unix/X$proxy"; cleanup' EXIT
    for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$proxy" ] && break; sleep 0.05; done
    kill -0 "$proxy_pid" 2>/dev/null && [ -S "/tmp/.X11-unix/X$proxy" ] ||
      fail "the proxy could not listen on display :$proxy"
    break_connection() {
      touch "$work/break"
      for _ in $(seq 100); do [ -e "$work/break.done" ] && return; sleep 0.02; done
      fail "the proxy did not break the connection"
    }
    mend_connection() { rm -f "$work/break" "$work/break.done"; }
    lose_recorded_game break_connection mend_connection env DISPLAY=":$proxy" "$game"
    ;;
  signal_recording)
    for signal in HUP TERM INT; do
      for try in 1 2 3 4 5 6; do
        [ "$try" -eq 6 ] && fail "SIG$signal: no try left a frame to check"
        # Started with the signal's own default, as from a terminal (a
        # background job of a script ignores INT, and so does the game then).
        start_game env --default-signal="$signal" "$game" --record "$work/game.rec"
        freeze_and_shoot || { again; continue; }
        kill -"$signal" "$game_pid"
        kill -CONT "$game_pid"
        wait_end 5
        [ -s "$work/game.err" ] && fail "SIG$signal: the game wrote: $(cat "$work/game.err")"
        expect_status 0
        check_recording "$work/game.rec" "$work/frame.png" 12
        [ $? -eq 0 ] && break
      done
      echo "ok: SIG$signal ends the game with status 0 and its whole recording"
    done
    # timeout(1) signals the game and then its process group: one request in
    # two signals, microseconds apart, which must not cut the end short.
    # A terminate that comes before the window is open ends the game by
    # default, before any recording exists: that try proves nothing.
    passed=0
    for try in 1 2 3 4 5 6; do
      rm -f "$work/twice.rec"
      timeout --preserve-status -s TERM 2 "$game" --record "$work/twice.rec" 2>"$work/game.err"
      status=$?
      if [ "$status" -ne 0 ] && [ ! -e "$work/twice.rec" ]; then
        echo "note: the terminate came before the window opened; again"
        continue
      fi
      [ "$status" -eq 0 ] || fail "under timeout(1) the game ended with status $status, not 0"
      [ -s "$work/game.err" ] && fail "under timeout(1) the game wrote: $(cat "$work/game.err")"
      [ "$(tail -c 1 "$work/twice.rec" | od -An -c | tr -d ' ')" = '\n' ] ||
        fail "under timeout(1) the recording ends mid-line"
      passed=$((passed + 1))
      [ "$passed" -eq 2 ] && break
    done
    [ "$passed" -eq 2 ] || fail "under timeout(1): no two tries got past the window's opening"
    echo "ok: a terminate sent twice at once, as timeout(1) does, ends the game with status 0"
    ;;
  lost_display_full_disk)
    # A file size limit of 1 KiB, filled by the keys: the write that reaches
    # it stops mid-line, and the recorder cuts the file back to its last
    # whole line at once. Then the display goes, and the recording must still
    # end on a whole line. The keys' lines are four times the limit, so once
    # the file holds most of it, the limit is reached during play or, at the
    # latest, by the save as the display goes: either way both lines follow.
    keys=()
    for i in $(seq 150); do keys+=(Left Right); done
    for try in 1 2 3; do
      start_game bash -c 'ulimit -f 1; exec "$0" --record "$1"' "$game" "$work/game.rec"
      xdotool windowfocus --sync "$main_window" 2>/dev/null || fail "cannot focus the window"
      xdotool key --delay 2 "${keys[@]}"
      for _ in $(seq 100); do
        [ "$(stat -c %s "$work/game.rec" 2>/dev/null || echo 0)" -ge 960 ] && break
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.05
      done
      if [ "$(stat -c %s "$work/game.rec" 2>/dev/null || echo 0)" -lt 960 ] || find_window "GAME OVER" 0 >/dev/null; then
        echo "note: the game ended before the file was full; again"
        again
        continue
      fi
      crash_xvfb
      wait_end 5
      expect_status 1
      [ "$(cat "$work/game.err")" = "pukonbo: the recording $work/game.rec is incomplete: File too large
pukonbo: lost the connection to the display" ] ||
        fail "expected the incomplete recording and the lost display, got: $(cat "$work/game.err")"
      size=$(stat -c %s "$work/game.rec")
      # 1024 itself when the limit happened to fall just after a line break.
      [ "$size" -gt 200 ] && [ "$size" -le 1024 ] || fail "the recording kept $size bytes"
      [ "$(tail -c 1 "$work/game.rec" | od -An -c | tr -d ' ')" = '\n' ] ||
        fail "the kept recording ends mid-line: $(tail -c 40 "$work/game.rec")"
      "$replay" "$work/game.rec" >/dev/null 2>"$work/replay.err" || fail "pukonbo-replay refuses what was kept: $(cat "$work/replay.err")"
      echo "lost_display_full_disk: both lines, status 1, $size bytes kept on whole lines that play"
      exit 0
    done
    fail "every game ended before its recording filled the file"
    ;;
  killed_recording)
    # The frame captured at about 0.7 s of play; once the file has grown
    # after it (a save, due every second of play) the game goes on for a
    # second and is killed, at about 2 s. Every tick up to that frame must
    # be in the file. No game without keys has ended before 1.8 s (tick 115
    # of 40 seeds), but a game over saves by itself: a try that reaches it
    # before a save is made again.
    for try in 1 2 3 4 5 6 7 8; do
      start_game "$game" --record "$work/game.rec"
      freeze_and_shoot 0.7 || { again; continue; }
      before=$(stat -c %s "$work/game.rec")
      kill -CONT "$game_pid"
      saved=""
      for _ in $(seq 200); do
        find_window "GAME OVER" 0 >/dev/null && break
        [ "$(stat -c %s "$work/game.rec")" -gt "$before" ] && { saved=1; break; }
        sleep 0.05
      done
      if [ -z "$saved" ] || find_window "GAME OVER" 0 >/dev/null; then
        find_window "GAME OVER" 0 >/dev/null || fail "nothing was saved within 10 s of play after the frame"
        echo "note: the game ended before a save; again"
        again
        continue
      fi
      sleep 1
      kill -9 "$game_pid"
      wait "$game_pid" 2>/dev/null
      game_pid=""
      # Every state of the recording is tried: the frame is a second or more before its end.
      check_recording "$work/game.rec" "$work/frame.png" 100000
      [ $? -eq 0 ] && exit 0
    done
    fail "no try left a frame to check, or every game ended before a save"
    ;;
  full_disk)
    # A file size limit of 1 KiB makes the recording fail in play as a full
    # disk would (EFBIG in place of ENOSPC); the keys fill it.
    keys=()
    for i in $(seq 150); do keys+=(Left Right); done
    for try in 1 2 3; do
      start_game bash -c 'ulimit -f 1; exec "$0" --record "$1"' "$game" "$work/game.rec"
      xdotool windowfocus --sync "$main_window" 2>/dev/null || fail "cannot focus the window"
      xdotool key --delay 2 "${keys[@]}"
      sleep 1.2  # a second of play: everything recorded has been written
      box="$(find_window "GAME OVER" 0)" && close "$box" || close "$main_window"
      wait_end 5
      [ "$status" -eq 0 ] && [ "$(stat -c %s "$work/game.rec")" -lt 1024 ] && { echo "note: the game ended before the file was full; again"; continue; }
      expect_status 1
      [ "$(wc -l <"$work/game.err")" -eq 1 ] &&
        grep -q "^pukonbo: the recording $work/game.rec is incomplete: File too large$" "$work/game.err" ||
        fail "expected one line on the incomplete recording, got: $(cat "$work/game.err")"
      size=$(stat -c %s "$work/game.rec")
      [ "$size" -gt 200 ] && [ "$size" -le 1024 ] || fail "the recording kept $size bytes"
      [ "$(tail -c 1 "$work/game.rec" | od -An -c | tr -d ' ')" = '\n' ] || fail "the kept recording ends mid-line"
      "$replay" "$work/game.rec" >/dev/null 2>"$work/replay.err" || fail "pukonbo-replay refuses what was kept: $(cat "$work/replay.err")"
      echo "full_disk: one line, status 1, $size bytes kept, whole lines that play"
      exit 0
    done
    fail "every game ended before its recording filled the file"
    ;;
  *)
    fail "unknown case"
    ;;
esac
