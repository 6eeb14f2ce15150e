#!/usr/bin/env bash
# The score server's benchmark, side by side in one run (wrk, Debian's):
#   bench/server.sh            10 s per wrk run
#   bench/server.sh --short    2 s per run: only checks that it all runs
# Prints the top-10 reads beside the floor (the same HTTP library answering a
# constant JSON of the same size), verified submissions per second on SQLite
# and on PostgreSQL beside pukonbo-replay's time on the same script, and the
# p99 of a ticket and a submission under a 100-connection read flood. It
# asserts nothing about speed: the machine may be shared.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=10
case "${1:-}" in
  "") ;;
  --short) seconds=2 ;;
  *) echo "usage: bench/server.sh [--short]" >&2; exit 2 ;;
esac
scripts/install-deps.sh server
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target pukonbo-server pukonbo-server-floor pukonbo-replay >/dev/null
exec python3 bench/server_bench.py build "$seconds"
