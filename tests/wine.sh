#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix, made once and
# kept in the cache ($PUKONBO_CACHE, by default ~/.cache/pukonbo), keyed by
# Wine's version. The Windows build's tests run through it.
#   wine.sh PROGRAM.exe [ARGS...]
#   wine.sh --prefix        prints the prefix's path
#   wine.sh --make          makes the prefix if it is not made yet
# DISPLAY must be set: a wineserver started without one breaks later runs.
set -euo pipefail
cache=${PUKONBO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pukonbo}
version=$(wine --version 2>/dev/null | sed 's/[^A-Za-z0-9.]\+/-/g; s/-$//')
export WINEPREFIX=${PUKONBO_WINEPREFIX:-$cache/wine-$version}
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko prompts, no menu entries written into the home directory.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
[ "${1:-}" = --prefix ] && { echo "$WINEPREFIX"; exit 0; }

if [ -z "${DISPLAY:-}" ]; then
  echo "wine.sh: DISPLAY is not set" >&2
  exit 2
fi
if [ ! -f "$WINEPREFIX/.made" ]; then
  mkdir -p "$cache"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.made" ]; then
      rm -rf "$WINEPREFIX"
      wineboot --init >/dev/null 2>&1 || { echo "wine.sh: wineboot failed in $WINEPREFIX" >&2; exit 1; }
      wineserver -w
      touch "$WINEPREFIX/.made"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
[ "${1:-}" = --make ] && exit 0
exec wine "$@"
