#!/usr/bin/env bash
# The page with its world score table, on this machine:
#   scripts/serve.sh [--listen ADDR:PORT]   (default 127.0.0.1:8080)
# Installs what is missing, builds the page (scripts/web.sh build) and
# pukonbo-server, and serves both on SQLite, its file and ticket key kept in
# build-server/.
set -euo pipefail
cd "$(dirname "$0")/.."
listen=127.0.0.1:8080
case "${1:-}" in
  "") ;;
  --listen) [ $# -eq 2 ] || { echo "usage: scripts/serve.sh [--listen ADDR:PORT]" >&2; exit 2; }; listen=$2 ;;
  *) echo "usage: scripts/serve.sh [--listen ADDR:PORT]" >&2; exit 2 ;;
esac
scripts/install-deps.sh server
scripts/web.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUKONBO_TESTS=OFF >/dev/null
cmake --build build --target pukonbo-server
mkdir -p build-server
echo "Pukonbo with its score table: http://$listen/  (Ctrl+C stops the server)"
exec build/server/pukonbo-server --listen "$listen" --site build-web \
  --db "sqlite:$PWD/build-server/scores.db" --secret-file build-server/ticket.key
