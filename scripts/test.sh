#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, the real
# window under Xvfb included. The stages in scripts/test.d run first; the
# main test suite runs last, so its summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
# The native builds here (the game, the sanitized and the fuzzing builds, the
# X11-less one) go through ccache, kept in ~/.cache/ccache outside the tree,
# so that a second run, in any clone, compiles only what changed.
export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUKONBO_TESTS=ON >/dev/null
cmake --build build
for stage in scripts/test.d/*.sh; do
  [ -e "$stage" ] || continue
  echo "== ${stage##*/}"
  bash "$stage"
done
ctest --test-dir build --output-on-failure -j2
