#!/usr/bin/env bash
# The benchmark command, short, so that it keeps working: it must run and
# print every figure. Speed is reported, never asserted here.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(bench/run.sh --short)
echo "$out"
for figure in "CPU s per s of play" "display server CPU s per s" "median \\[min, max\\], wayland" "peak RSS" "window mapped" \
  "first frame" "ticks delivered per s" "interval spread" "longest interval" \
  "X11 key to screen" "ns per tick" "instructions per tick, seeded" "instructions per tick, replay"; do
  grep -q "$figure" <<<"$out" || { echo "50-bench: no '$figure' in the output" >&2; exit 1; }
done
if grep -qwiE -- '-?(nan|inf)' <<<"$out"; then
  echo "50-bench: a figure came out as nan or inf" >&2
  exit 1
fi
