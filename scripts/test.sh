#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, the real
# window under Xvfb included. The stages in scripts/test.d run first; the
# main test suite runs last, so its summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUKONBO_TESTS=ON >/dev/null
cmake --build build
for stage in scripts/test.d/*.sh; do
  [ -e "$stage" ] || continue
  echo "== ${stage##*/}"
  bash "$stage"
done
ctest --test-dir build --output-on-failure -j2
