#!/usr/bin/env bash
# The Windows build's tests under Wine, in one Wine session on a private Xvfb:
# the GoogleTest suites, the golden replays and the real window (ctest).
#   windows_test.sh BUILD_DIR [CTEST_ARGS...]
# "windows_test.sh build-windows -L slow" runs only the 300-script model diff.
# One session at a time uses the cached prefix; its wineserver stays up while
# the session runs (a Wine start is then a tenth of a second, not three) and
# is stopped at its end, so the next session starts with its own display.
set -euo pipefail
build=$(realpath "$1")
shift
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/xvfb.sh"
cache=${PUKONBO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pukonbo}
mkdir -p "$cache"
exec 8>"$cache/wine-session.lock"
flock 8

start_xvfb
export WINEPREFIX
WINEPREFIX=$("$HERE/wine.sh" --prefix)
end_session() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
  cleanup_xvfb
}
trap end_session EXIT
t0=$SECONDS
"$HERE/wine.sh" --make
wineserver -p
# Wine's own services start with the first program and inherit its output:
# start them here, on /dev/null, or ctest waits on their pipes to the end.
"$HERE/wine.sh" cmd /c exit </dev/null >/dev/null 2>&1
echo "wine session ready in $((SECONDS - t0)) s ($WINEPREFIX)"

[ $# -gt 0 ] || set -- -j2 -LE slow
ctest --test-dir "$build" --output-on-failure "$@"
