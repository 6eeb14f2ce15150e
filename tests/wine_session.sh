# One Wine session on a private Xvfb, for the Windows build's tests and the
# release's look at its zip. Source it after tests/xvfb.sh, then call
# wine_session: it waits until no other session uses the shared prefix (one
# at a time: each stops its wineserver at its end, so the next one starts
# with its own display; a private prefix, PUKONBO_WINEPREFIX, waits for
# none), starts the Xvfb, sets WINEPREFIX and makes the prefix. The session
# ends when the shell that started it exits.
WINE_SH=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine.sh

wine_session() {
  if [ -z "${PUKONBO_WINEPREFIX:-}" ]; then
    local cache=${PUKONBO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pukonbo}
    mkdir -p "$cache"
    exec 8>"$cache/wine-session.lock"
    flock 8
  fi
  start_xvfb
  export WINEPREFIX
  WINEPREFIX=$("$WINE_SH" --prefix)
  trap end_wine_session EXIT
  "$WINE_SH" --make
}

end_wine_session() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
  cleanup_xvfb
}
