#!/usr/bin/env bash
# The page in Debian's headless Chromium: builds it (scripts/web.sh), installs
# the pinned playwright-core, and runs the browser tests against build-web/
# (the page test with the native pukonbo-replay that scripts/test.sh built, and
# the inputs and layout test: touch, gamepad, keys, viewports, failures; the
# town the page shows before the game's code, against the game's first frame; the
# replay test: a window recording played in the page, a page recording saved
# and replayed headless, bad files; the offline and install test; the page in
# Japanese and in the longer pseudo-language, laid out in four ways), then the
# checks shared by Chromium, Firefox ESR and WebKitGTK (tests/web/engines_test.mjs)
# and the world score table in the three, against the pukonbo-server built
# beside the game (the test's packages include the server's libraries).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/web.sh build >/dev/null
if ! command -v npm >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends npm >/dev/null
fi
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node tests/web/page_test.mjs build-web build/pukonbo-replay
node tests/web/input_test.mjs build-web
node tests/web/phone_test.mjs build-web
node tests/web/town_test.mjs build-web
node tests/web/replay_test.mjs build-web build/pukonbo build/pukonbo-replay
node tests/web/viewer_test.mjs build-web build/pukonbo-replay
node tests/web/offline_test.mjs build-web
node tests/web/l10n_test.mjs build-web
node tests/web/pseudo_test.mjs build-web build-web-obj/pseudo/en-XA.json
node tests/web/engines_test.mjs build-web build/pukonbo-replay
[ -x build/server/pukonbo-server ] ||
  { echo "60-web: no build/server/pukonbo-server (scripts/install-deps.sh server, then configure build again)" >&2; exit 1; }
node tests/web/scores_test.mjs build-web build/server/pukonbo-server build/pukonbo-replay
# The page benchmark, short, so that it keeps working; it asserts no speed.
out=$(node bench/web/web.mjs build-web --pairs 1 --seconds 2)
for figure in "page weight, gzipped" "first frame from navigation" "floor page" "town drawn from navigation" \
  "first frame's files" \
  "key to canvas" "key heard to canvas" "limit of the frame" "renderer task time" \
  "whole browser CPU" "game ticks per s over 3 s" "phone at 4x CPU throttling: ticks per s"; do
  grep -q "$figure" <<<"$out" || { echo "60-web: no '$figure' in the page benchmark" >&2; exit 1; }
done
if grep -qwiE -- '-?(nan|inf(inity)?)' <<<"$out"; then
  echo "60-web: a figure of the page benchmark came out as NaN or Infinity" >&2
  exit 1
fi
echo "page benchmark: $(grep -c . <<<"$out") lines of figures (bench/web.sh for the full run)"
