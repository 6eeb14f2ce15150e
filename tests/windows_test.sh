#!/usr/bin/env bash
# The Windows build's tests under Wine, in one Wine session on a private Xvfb:
# the GoogleTest suites, the golden replays and the real window (ctest).
#   windows_test.sh BUILD_DIR [CTEST_ARGS...]
# "windows_test.sh build-windows -L slow" runs only the 300-script model diff.
# The session (tests/wine_session.sh) keeps its wineserver up while it runs:
# a Wine start is then a tenth of a second, not three.
set -euo pipefail
build=$(realpath "$1")
shift
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/xvfb.sh"
. "$HERE/wine_session.sh"
t0=$SECONDS
wine_session
wineserver -p
# Wine's own services start with the first program and inherit its output:
# start them here, on /dev/null, or ctest waits on their pipes to the end.
"$HERE/wine.sh" cmd /c exit </dev/null >/dev/null 2>&1
echo "wine session ready after $((SECONDS - t0)) s ($WINEPREFIX)"

[ $# -gt 0 ] || set -- -j2 -LE slow
ctest --test-dir "$build" --output-on-failure "$@"
