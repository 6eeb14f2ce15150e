# The pause of a live game when its window is not looked at, as a real
# window shows it, shared by the X11 and the Wine window tests. Source it
# after tests/xvfb.sh (ticks_in, grown_past, says_paused). The test defines
# start_game ARGS... (sets WIN and GAME_PID), stop_game (ends the game as a
# quit does) and replays FILE (plays a recording with pukonbo-replay; false,
# with its words on stderr, when it cannot). look_away and look_back give the focus to another
# window, OTHER, and back; a test may define them anew after sourcing this.

# paused_within SECONDS: true once the window shows the band (captured in paused.png).
paused_within() {
  local deadline=$((SECONDS + $1))
  while [ $SECONDS -le $deadline ]; do
    import -window "$WIN" "$SCRATCH/paused.png" 2>/dev/null
    says_paused "$SCRATCH/paused.png" && return 0
    sleep 0.1
  done
  return 1
}

# hero_x FILE: the left edge of the hero (his shirt's blue) on his row, or nothing.
hero_x() {
  local box
  box=$(box_of "$1" '#3C78E0' 353x32+0+192)
  box=${box#*+}
  echo "${box%+*}"
}

# look_away_and_back REC [RECORD_ARG]: a game recorded to REC (named
# RECORD_ARG on the game's command line, REC unless given) loses the player's
# look (look_away): no tick is recorded while away, the field says
# "Paused"; looked at again (look_back), it waits for a key, and that key
# only resumes. Status 2 when the game ended by itself first.
look_away_and_back() {
  local rec=$1 at x0 x1 i
  start_game --record "${2:-$1}"
  xdotool windowfocus --sync "$WIN"
  # A right arrow held as the look goes: its release reaches the game
  # before the pause, as when the player lets go.
  grown_past "$rec" 0 10 || { over "the first ticks" && return 2; fail "nothing recorded within 10 s"; }
  import -window "$WIN" "$SCRATCH/before.png" 2>/dev/null
  x0=$(hero_x "$SCRATCH/before.png")
  xdotool keydown Right
  # Looked away once the game has heard the arrow (the hero walks): under
  # Wine a key pressed an instant before the focus goes is lost altogether.
  for i in $(seq 100); do
    import -window "$WIN" "$SCRATCH/walking.png" 2>/dev/null
    x1=$(hero_x "$SCRATCH/walking.png")
    [ -n "$x1" ] && [ "$x1" != "$x0" ] && break
    over "the arrow was heard" && { xdotool keyup Right; return 2; }
    [ $i -eq 100 ] && { xdotool keyup Right; fail "the hero did not walk with Right held"; }
    sleep 0.1
  done
  look_away
  xdotool keyup Right
  over "the pause" && return 2
  paused_within 10 || { over "the pause" && return 2; fail "the field never says Paused"; }
  # Flushed at the pause: the recording holds every tick run.
  at=$(ticks_in "$rec")
  cp "$SCRATCH/paused.png" "$SCRATCH/paused-first.png"
  # Two seconds would run 128 ticks, and write them out twice.
  sleep 2
  [ "$(ticks_in "$rec")" = "$at" ] || fail "ticks ran while the game was not looked at: $at, then $(ticks_in "$rec")"
  import -window "$WIN" "$SCRATCH/paused-later.png"
  differ "$SCRATCH/paused-first.png" "$SCRATCH/paused-later.png" && fail "the field moved while paused"
  grep -q '^down 39$' "$rec" && grep -q '^up 39$' "$rec" ||
    fail "the arrow held as the look went is not pressed and released in the recording"
  # Looked at again, the game waits for a key.
  look_back
  sleep 1
  import -window "$WIN" "$SCRATCH/back.png"
  says_paused "$SCRATCH/back.png" || fail "the game resumed by itself"
  [ "$(ticks_in "$rec")" = "$at" ] || fail "ticks ran before a key was pressed"
  # A key resumes: ticks run again, and the game never hears that key.
  xdotool key Right
  grown_past "$rec" "$at" 10 || fail "no tick after the key"
  import -window "$WIN" "$SCRATCH/resumed.png"
  says_paused "$SCRATCH/resumed.png" && fail "the band stays after the game resumed"
  stop_game
  [ "$(grep -c '^down 39$' "$rec")" = 1 ] && [ "$(grep -c '^up 39$' "$rec")" = 1 ] ||
    fail "the key that resumed reached the game: $(grep -n ' 39$' "$rec" | tr '\n' ' ')"
  replays "$rec" || fail "the recording does not replay"
  echo "ok: paused at tick $at while not looked at, said so, waited for a key, and the key steered nothing"
}
look_away() { xdotool windowfocus --sync "$OTHER"; }
look_back() { xdotool windowfocus --sync "$WIN"; }
