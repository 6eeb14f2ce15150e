#!/usr/bin/env bash
# Takes the README's screenshot: starts the real game under a private Xvfb,
# lets it run for a moment, grabs the game window and writes docs/screenshot.png.
#   tools/screenshot.sh [path/to/pukonbo]      (default: build/pukonbo)
# Needs xvfb, x11-utils, xdotool and imagemagick (all in scripts/packages/test.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/pukonbo}
out=docs/screenshot.png
[ -x "$game" ] || { echo "screenshot: no game at $game (build it first)" >&2; exit 2; }

tmp=$(mktemp -d)
xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# A display number nobody uses: Xvfb writes the one it took to the fd we give it.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$tmp/display")"

"$game" 2>"$tmp/game.log" &
game_pid=$!
window=""
for _ in $(seq 50); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Pukonbo ver1.00"/ {print $1; exit}')
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshot: the game window did not appear" >&2; cat "$tmp/game.log" >&2; exit 1; }

# Let the bus and the masked men get going, walk the hero a little and drop the
# banana in front of him, so the picture shows a game under way.
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Right z
sleep 1
kill -0 "$game_pid" 2>/dev/null || { echo "screenshot: the game ended early" >&2; exit 1; }
# A masked man may have caught the bus already; the game-over box would cover the field.
if xwininfo -root -tree | grep -q '"GAME OVER"'; then
  echo "screenshot: the game was over before the picture; run it again" >&2
  exit 1
fi
import -window "$window" "png:$tmp/shot.png"
# Strip the time stamps, so a retake of the same picture gives the same bytes.
convert "$tmp/shot.png" -strip -define png:exclude-chunks=date,time "png:$out"
echo "wrote $out ($(identify -format '%wx%h' "$out"))"
