#!/usr/bin/env bash
# The game as a web page.
#   scripts/web.sh build   installs what is missing, builds the page into build-web/
#   scripts/web.sh serve   builds, then serves build-web/ on http://127.0.0.1:8000
# build-web/ holds everything the page needs (index.html, its script, style
# sheet, pukonbo.js, pukonbo.wasm, the font, the manifest and its icons, the
# service worker): any static file server can host it, in any folder.
set -euo pipefail
cd "$(dirname "$0")/.."

build() {
  scripts/install-deps.sh web
  # Debian's emcc runs on the system's node and Python, whatever else is first on the PATH.
  export NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3
  # emcc keeps its own cache; the test command's compiler cache is for the native builds.
  unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
  if [ ! -f build-web-obj/CMakeCache.txt ]; then
    emcmake cmake -S . -B build-web-obj -G Ninja -DCMAKE_BUILD_TYPE=Release -DPUKONBO_WEB=ON \
      -DPUKONBO_GAME=OFF -DPUKONBO_TESTS=OFF -DPUKONBO_BENCH=OFF \
      -DPUKONBO_WEB_SITE="$PWD/build-web" >/dev/null
  fi
  cmake --build build-web-obj --target pukonbo-site
}

case "${1:-}" in
  build) build ;;
  serve)
    build
    echo "Pukonbo: http://127.0.0.1:8000/  (Ctrl+C stops the server)"
    exec /usr/bin/python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web
    ;;
  *) echo "usage: scripts/web.sh build|serve" >&2; exit 2 ;;
esac
