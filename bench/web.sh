#!/usr/bin/env bash
# The page benchmark: builds the page, then measures it in headless Chromium
# against the floor page (bench/web/floor.html).
#
#   bench/web.sh            5 rounds, 10 s per page (about 3 minutes)
#   bench/web.sh --short    1 round, 2 s per page: only checks that it all runs
#   options: --pairs N --seconds S
#            --baseline DIR   another build of the page (say an older commit's
#                             build-web/, copied away), its first frame in turn
#                             with this one's
#
# Prints the page weight and what the first frame needs of it, the first
# frame beside the floor page's, key-to-canvas latency (mean, p95, max) beside
# the limit of the frame, renderer CPU per second of play for both renderers
# and the floor with the ratios, and ticks per second, also on an emulated
# phone with its CPU slowed four times. It
# asserts nothing about speed: the machine may be shared.
set -euo pipefail
cd "$(dirname "$0")/.."
opts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --short) opts+=(--pairs 1 --seconds 2) ;;
    --pairs | --seconds) opts+=("$1" "${2:?$1 takes a number}"); shift ;;
    --baseline) opts+=("$1" "${2:?$1 takes a folder}"); shift ;;
    *) echo "usage: bench/web.sh [--short] [--pairs N] [--seconds S] [--baseline DIR]" >&2; exit 2 ;;
  esac
  shift
done
scripts/web.sh build >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
exec node bench/web/web.mjs build-web "${opts[@]}"
