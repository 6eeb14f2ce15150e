# Shared by the real-window tests: a private Xvfb and small helpers to find,
# grab and close the game's windows. Source it; it cleans up on exit.

# True when the server that clients reach on display $1 is our Xvfb. Clients
# try the abstract socket first, and an X server elsewhere on this machine
# (another /tmp, same network) may hold that name while our lock and socket
# files look free.
reaches_our_xvfb() {
  local inodes inode
  inodes="$(awk -v p="@/tmp/.X11-unix/X$1" '$NF == p { print $7 }' /proc/net/unix)"
  [ -z "$inodes" ] && return 0
  for inode in $inodes; do
    ls -l "/proc/$XVFB_PID/fd" 2>/dev/null | grep -q "socket:\[$inode\]" && return 0
  done
  return 1
}

# Starts a private Xvfb and points DISPLAY at it. The server never resets
# (resetting as its last client leaves, it turns new clients away for a
# moment) and takes only clients with our cookie, so that clients of other
# tests on this machine cannot reach it and close our windows.
start_xvfb() {
  local n
  export XAUTHORITY="$SCRATCH/xauthority"
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    : >"$XAUTHORITY"
    xauth -q add ":$n" . "$(mcookie)"
    Xvfb ":$n" -auth "$XAUTHORITY" -noreset -screen 0 "${XVFB_SCREEN:-1600x1200x24}" -nolisten tcp \
      >"$SCRATCH/xvfb.log" 2>&1 &
    XVFB_PID=$!
    XVFB_NUMBER=$n
    export DISPLAY=":$n"
    for _ in $(seq 100); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      if [ -e "/tmp/.X11-unix/X$n" ] && xdpyinfo >/dev/null 2>&1; then
        reaches_our_xvfb "$n" && return 0
        break
      fi
      sleep 0.05
    done
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  done
  echo "no display among :90..:140 where Xvfb could start as the only server" >&2
  return 1
}

# Without a session bus, libdbus (through SDL) would launch one of its own
# with dbus-launch, which joins our X server as a client of its own and
# outlives the game; a desktop always has a bus, so none is used here.
export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus"

cleanup_xvfb() {
  [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  [ -n "${SCRATCH:-}" ] && rm -rf "$SCRATCH"
  return 0
}
trap cleanup_xvfb EXIT
SCRATCH=$(mktemp -d)

# window_id NAME [SECONDS]: the id of the top-level window with that exact
# name, or that name and " - " and more (a watched replay's caption),
# waiting for it to map.
window_id() {
  local id deadline=$((SECONDS + ${2:-10}))
  while [ $SECONDS -le $deadline ]; do
    id=$(xwininfo -root -tree 2>/dev/null | awk -v name="\"$1\":" -v longer="\"$1 - " '$2 == name || index($0, name) || index($0, longer) { print $1; exit }')
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# pixel FILE X Y: "r,g,b" of one pixel.
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# crop FILE WxH+X+Y OUT
crop() { convert "$1" -crop "$2" +repage "$3"; }

# box_of FILE COLOUR [CROP]: bounding box "WxH+X+Y" of the pixels of one
# colour (within CROP, in its coordinates), or nothing when there are none.
box_of() {
  local box
  box=$(convert "$1" ${3:+-crop "$3" +repage} -fill black +opaque "$2" -format '%@' info: 2>/dev/null)
  case "$box" in 0x0*|"") ;; *) echo "$box" ;; esac
}

# no_score_line FILE FACTOR: FILE, the field at its top left, with the score
# line's corner painted over: the line is drawn in the font's own outlines at
# the field's factor, so it is the one part of a crisp field not made of
# FACTOR x FACTOR blocks.
no_score_line() {
  convert "$1" -fill black -draw "rectangle 0,0 $((100 * $2 - 1)),$((20 * $2 - 1))" "$1"
}

# ink FILE OUT: the score line's dark pixels in FILE, cut to their bounding box.
ink() { convert "$1" -colorspace Gray -fx 'u<0.3' -trim +repage "$2"; }

# differ A B: true when two images differ in any pixel.
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != "0" ]; }

# score_shown FILE: the field in FILE has its score line, which the first
# tick prints: a window shows the town a moment before, when the game draws
# what Form_Load set up at once.
score_shown() {
  [ "$(convert "$1" -crop 64x16+0+0 -colorspace Gray -fx 'u<0.3' -format '%[fx:int(mean*w*h)]' info:)" -ge 20 ]
}

# town_shot WINDOW FILE: a capture of the window once its first ticked frame
# is on it (a road pixel reads the field grey, and the score line is there);
# a window can be mapped a moment before the game has drawn into it. The last
# capture stays in FILE either way.
town_shot() {
  local at
  for _ in $(seq 50); do
    import -window "$1" "$2" 2>/dev/null || return 1
    if score_shown "$2"; then
      for at in "208 100" "80 228" "336 164"; do
        [ "$(pixel "$2" $at)" = "198,198,198" ] && return 0
      done
    fi
    sleep 0.1
  done
  return 0
}

# read_box FILE [FACTOR]: the GAME OVER box captured in FILE, drawn at that
# whole factor (1 unless given), reads a score line with an OK button, as a
# player reads it: its text, then the label inside the button (the button's
# frame confuses the reader when read as a whole). Prints the text.
read_box() {
  local text label f=${2:-1}
  convert "$1" -scale $((300 / f))% -colorspace Gray "$SCRATCH/box-big.png"
  text=$(tesseract "$SCRATCH/box-big.png" - --psm 6 2>/dev/null | tr -s ' \n' ' ')
  # The reader may take the score's 0 for an O, or its 1 for an l.
  [[ "$text" =~ ^\ ?SCORE\ ([0-9OoIl|]+)\ ?$ ]] && text="SCORE $(tr 'OoIl|' '00111' <<<"${BASH_REMATCH[1]}")"
  grep -Eq '^SCORE [0-9]+$' <<<"$text" || fail "the box reads '$text', not a score line"
  convert "$1" -crop $((76 * f))x$((24 * f))+$((82 * f))+$((71 * f)) +repage -scale $((400 / f))% \
    -colorspace Gray "$SCRATCH/ok.png"
  label=$(tesseract "$SCRATCH/ok.png" - --psm 7 2>/dev/null | tr -d ' \n')
  [ "$label" = "OK" ] || fail "the button reads '$label', not OK"
  echo "$text"
}

# check_town FILE: the field in FILE (353 x 354, its top left at 0,0) shows
# the town: a road pixel of the field grey (any of three, in case a man
# stands on one), a tree block unlike a house block, and the dark score line
# at the top left. Fails the test otherwise; prints what it saw.
check_town() {
  local grey=0 at dark
  for at in "208 100" "80 228" "336 164"; do
    [ "$(pixel "$1" $at)" = "198,198,198" ] && grey=$((grey + 1))
  done
  [ $grey -ge 1 ] || fail "no road pixel reads 198,198,198"
  crop "$1" 32x32+32+32 "$SCRATCH/tree.png"
  crop "$1" 32x32+96+32 "$SCRATCH/house.png"
  differ "$SCRATCH/tree.png" "$SCRATCH/house.png" || fail "tree and house blocks look alike"
  dark=$(convert "$1" -crop 64x16+0+0 -colorspace Gray -fx 'u<0.3' -format '%[fx:int(mean*w*h)]' info:)
  [ "$dark" -ge 20 ] || fail "only $dark dark pixels where the score line should be"
  echo "road grey, tree and house differ, $dark dark score-line pixels"
}

# check_doubled WINDOW: a window on a 200 % screen (192 dpi) shows the field
# doubled and crisp: a client area of 706 x 708 in which every 2 x 2 block is
# one field pixel, but for the score line, drawn in the font's own outlines.
check_doubled() {
  local geometry
  geometry=$(xwininfo -id "$1")
  grep -q 'Width: 706$' <<<"$geometry" && grep -q 'Height: 708$' <<<"$geometry" ||
    fail "at 192 dpi the client area is not 706 x 708: $geometry"
  import -window "$1" "$SCRATCH/double.png"
  no_score_line "$SCRATCH/double.png" 2
  convert "$SCRATCH/double.png" -sample 50% -sample 200% "$SCRATCH/resampled.png"
  differ "$SCRATCH/double.png" "$SCRATCH/resampled.png" && fail "the doubled field is not crisp"
}

# ticks_in FILE: the ticks a recording holds, however its tick lines group
# them; 0 while the file is not there yet.
ticks_in() { cat "$1" 2>/dev/null | awk '$1 == "tick" { n += (NF > 1 ? $2 : 1) } END { print n + 0 }'; }
# grown_past FILE N SECONDS: the recording holds more than N ticks within SECONDS.
grown_past() {
  local deadline=$((SECONDS + $3))
  while [ $SECONDS -le $deadline ]; do
    [ "$(ticks_in "$1")" -gt "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# says_paused FILE: the field in FILE (353 x 354, its top left at 0,0) reads
# "Paused" across its middle.
says_paused() {
  convert "$1" -crop 353x40+0+157 +repage -scale 300% -negate -colorspace Gray "$SCRATCH/band.png"
  [ "$(tesseract "$SCRATCH/band.png" - --psm 7 2>/dev/null | tr -d ' \n')" = "Paused" ]
}

# wait_exit PID MILLISECONDS: the exit status, or 124 when still running then.
wait_exit() {
  local deadline=$(( $(date +%s%N) + $2 * 1000000 ))
  while kill -0 "$1" 2>/dev/null; do
    [ "$(date +%s%N)" -gt "$deadline" ] && return 124
    sleep 0.02
  done
  wait "$1"
}

# --- A watched replay: its caption and its frame --------------------------
XVFB_TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# caption: the caption of the game's window, WIN.
caption() { xprop -id "$WIN" _NET_WM_NAME | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }
# shows TICK [TAIL]: waits until the caption says the tick (and ends with
# TAIL, when given), then checks the frame against that tick's line in
# STATES (pukonbo-replay's state lines of every tick).
shows() {
  local tick=$1 tail=${2:-} i got
  for i in $(seq 100); do
    got=$(caption)
    [[ "$got" == *" tick $tick "* ]] && [[ -z "$tail" || "$got" == *"$tail" ]] && break
    [ $i -eq 100 ] && fail "the caption says '$got', not tick $tick $tail"
    sleep 0.1
  done
  import -window "$WIN" "$SCRATCH/frame.png"
  grep "^{\"tick\":$tick," "$STATES" >"$SCRATCH/state" || fail "no state line of tick $tick"
  python3 "$XVFB_TESTS/frame_check.py" "$SCRATCH/frame.png" 1 none "$SCRATCH/state" \
    "$XVFB_TESTS/../pictures/src" 1 >"$SCRATCH/check" ||
    fail "at tick $tick the frame is not straight play's: $(cat "$SCRATCH/check")"
  echo "ok: '$got': $(cat "$SCRATCH/check")"
}

# over STEP: true, with a note, when the game has ended before STEP.
over() {
  window_id "GAME OVER" 0 >/dev/null || return 1
  echo "note: the game ended before ${1:-the check}; again in a new game"
}
# retry CHECK ARGS...: tries a check up to five times, each in a new game;
# the check returns 2 when the game ended too early for it (the test's
# stop_game then ends what is left of it).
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

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$SCRATCH/stderr" ]; then
    echo "the game wrote:" >&2
    cat "$SCRATCH/stderr" >&2
  fi
  exit 1
}
