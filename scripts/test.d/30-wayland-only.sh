#!/usr/bin/env bash
# The game without its X11 part: configured with -DPUKONBO_X11=OFF, it must
# build with no Xlib in it and play on Wayland alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-wayland -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUKONBO_X11=OFF \
  -DPUKONBO_TESTS=OFF -DPUKONBO_BENCH=OFF >/dev/null
cmake --build build-wayland -j2 --target pukonbo pukonbo-replay
if readelf -d build-wayland/pukonbo | grep -q 'NEEDED.*libX11'; then
  echo "30-wayland-only: the X11-less game still links libX11" >&2
  exit 1
fi
if nm -C build-wayland/pukonbo | grep -q 'pukonbo::x11::'; then
  echo "30-wayland-only: the X11-less game still holds the X11 part" >&2
  exit 1
fi
echo "the X11-less build links no libX11; playing it on Wayland"
bash tests/wayland_test.sh build-wayland/pukonbo
