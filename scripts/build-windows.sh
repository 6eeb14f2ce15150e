#!/usr/bin/env bash
# Cross-builds the game for 64-bit Windows with mingw-w64 on a Debian machine:
#   scripts/build-windows.sh
# leaves build-windows/pukonbo.exe (static, GUI subsystem: no console, no DLL
# beside it), build-windows/pukonbo-VERSION-windows-x86_64.zip (the exe, the
# replay tool, the README and the licences) and the test programs beside them.
#
# SDL2, SDL2_ttf and freetype come from Debian's source packages (apt checks
# them against the signed Sources index) and are built static once, with
# GoogleTest, into a cache outside the tree keyed by their versions:
# $PUKONBO_CACHE/windows-libs-*, by default ~/.cache/pukonbo.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cache=${PUKONBO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pukonbo}
build=$(realpath -m "${BUILD_WINDOWS_DIR:-build-windows}")
# Bump when the way the libraries are built changes: it is part of the cache key.
recipe=3
say() { echo "build-windows: $*"; }
fail() { echo "build-windows: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

scripts/install-deps.sh windows

# --- The three libraries' source packages --------------------------------------
# The newest version apt offers of a source package ("" without deb-src).
source_version() {
  local best="" v
  for v in $({ apt-cache showsrc --only-source "$1" 2>/dev/null || true; } | awk '/^Version:/ { print $2 }'); do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  echo "$best"
}

# "SHA256  FILE" for each file of a source package's version, from apt's
# signed Sources index.
source_sums() {
  { apt-cache showsrc --only-source "$1" 2>/dev/null || true; } | awk -v v="$2" '
    BEGIN { RS = ""; FS = "\n" }
    {
      mine = 0
      for (i = 1; i <= NF; i++) if ($i == "Version: " v) mine = 1
      if (!mine) next
      sums = 0
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^Checksums-Sha256:/) { sums = 1; continue }
        if (sums && $i ~ /^ /) { split($i, f, " "); print f[1] "  " f[3] } else sums = 0
      }
    }' | sort -u
}

# apt offers source packages once a deb-src entry exists for the mirror the
# binaries come from; add one beside each distribution entry, only if none exists.
add_source_entries() {
  local codename f sources="" lines=""
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || fail "cannot tell the release's codename from /etc/os-release"
  if grep -Eqs '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' \
      /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
    return 0
  fi
  # deb822 files: each stanza of type deb for this release, as deb-src.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sources+=$(awk -v RS= -v c="$codename" '
      /(^|\n)Types:[^\n]*deb/ && match($0, "(^|\n)Suites:[^\n]*[ \t]" c) {
        sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print $0 "\n" }' "$f")
  done
  # One-line entries.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    lines+=$(sed -n -E "s/^[[:space:]]*deb([[:space:]].*[[:space:]]$codename([-/][^[:space:]]*)?[[:space:]])/deb-src\1/p" "$f")
  done
  [ -n "$sources$lines" ] || fail "no apt entry for $codename to add a deb-src entry beside"
  if [ -n "$sources" ]; then
    say "adding /etc/apt/sources.list.d/pukonbo-deb-src.sources for Debian's source packages"
    printf '%s\n' "$sources" | $sudo tee /etc/apt/sources.list.d/pukonbo-deb-src.sources >/dev/null
  fi
  if [ -n "$lines" ]; then
    say "adding /etc/apt/sources.list.d/pukonbo-deb-src.list for Debian's source packages"
    printf '%s\n' "$lines" | $sudo tee /etc/apt/sources.list.d/pukonbo-deb-src.list >/dev/null
  fi
}

sdl_v=$(source_version libsdl2)
ttf_v=$(source_version libsdl2-ttf)
ft_v=$(source_version freetype)
if [ -z "$sdl_v" ] || [ -z "$ttf_v" ] || [ -z "$ft_v" ]; then
  add_source_entries
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  sdl_v=$(source_version libsdl2)
  ttf_v=$(source_version libsdl2-ttf)
  ft_v=$(source_version freetype)
  [ -n "$sdl_v" ] && [ -n "$ttf_v" ] && [ -n "$ft_v" ] ||
    fail "apt offers no source of libsdl2, libsdl2-ttf or freetype (is a deb-src entry enabled?)"
fi
gcc_v=$(dpkg-query -W -f '${Version}' gcc-mingw-w64-x86-64-posix)
gtest_v=$(dpkg-query -W -f '${Version}' googletest)
# The libraries' flags are this script's, never the builder's CFLAGS,
# CXXFLAGS or LDFLAGS (an exported -march=native would ship a program that
# dies on older processors); they are part of the cache key.
lib_flags="-O3 -DNDEBUG"
mingw_zlib=/usr/x86_64-w64-mingw32
zlib_v=$(dpkg-query -W -f '${Version}' libz-mingw-w64-dev)
versions="libsdl2 $sdl_v, libsdl2-ttf $ttf_v, freetype $ft_v, zlib $zlib_v, googletest $gtest_v, mingw-w64 gcc $gcc_v, recipe $recipe, flags $lib_flags"
key=$(sha256sum <<<"$versions $(sha256sum <cmake/mingw-w64.cmake)" | cut -c1-16)
libs=$cache/windows-libs-$key

# --- Build them once, static, into the cache -----------------------------------
cmake_lib() {  # SOURCE BUILD OPTIONS...: configure, build and install one library into $stage
  local src=$1 dir=$2
  shift 2
  cmake -S "$src" -B "$dir" -G Ninja --toolchain "$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS= -DCMAKE_CXX_FLAGS= -DCMAKE_C_FLAGS_RELEASE="$lib_flags" \
    -DCMAKE_CXX_FLAGS_RELEASE="$lib_flags" -DCMAKE_EXE_LINKER_FLAGS= -DCMAKE_SHARED_LINKER_FLAGS= \
    -DCMAKE_MODULE_LINKER_FLAGS= -DCMAKE_RC_FLAGS= \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$dir.log" 2>&1 &&
    cmake --build "$dir" -j2 >>"$dir.log" 2>&1 &&
    cmake --install "$dir" >>"$dir.log" 2>&1 ||
    { tail -40 "$dir.log" >&2; fail "building $(basename "$dir") failed (log: $dir.log)"; }
}

build_libs() {
  local work t0=$SECONDS
  work=$(mktemp -d "$cache/windows-work.XXXXXX")
  stage=$work/prefix
  say "building SDL2, SDL2_ttf, freetype and GoogleTest for Windows into $libs ($versions)"
  # The sources are unpacked and built only in folders the builder alone can
  # write ($work is mktemp's, 0700). Run as root, apt downloads as its own
  # unprivileged user, _apt: into a folder of its own, 0700, which the
  # builder's may not be; the files are then copied into the builder's
  # folder and checked there, so nothing another user could change after
  # apt's check is unpacked.
  local download=$work/src
  mkdir "$work/src"
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    # In the temporary folder, which _apt can reach wherever the cache is.
    download=$(mktemp -d)
    chown _apt "$download"
  fi
  # apt checks every file against the hashes in the archive's signed Sources
  # index, and so does the copy's check; dpkg-source's own check of the
  # uploader's signature would need Debian's developer keyring, so it is
  # left to these, and dpkg-source checks the rest against the .dsc.
  (cd "$download" &&
    apt-get source --download-only "libsdl2=$sdl_v" "libsdl2-ttf=$ttf_v" "freetype=$ft_v" >"$work/fetch.log" 2>&1) ||
    { cat "$work/fetch.log" >&2; [ "$download" = "$work/src" ] || rm -rf "$download"; fail "fetching the source packages failed"; }
  if [ "$download" != "$work/src" ]; then
    cp -- "$download"/* "$work/src/"
    rm -rf "$download"
  fi
  { source_sums libsdl2 "$sdl_v"; source_sums libsdl2-ttf "$ttf_v"; source_sums freetype "$ft_v"; } >"$work/sums"
  [ -s "$work/sums" ] || fail "apt's index lists no files for the source packages"
  (cd "$work/src" && sha256sum --quiet --strict -c "$work/sums" >>"$work/fetch.log" 2>&1 &&
    for dsc in *.dsc; do dpkg-source --no-check -x "$dsc" >>"$work/fetch.log" 2>&1 || exit 1; done) ||
    { cat "$work/fetch.log" >&2; fail "checking or unpacking the source packages failed"; }
  local ft sdl ttf
  ft=$(echo "$work"/src/freetype-*/)
  sdl=$(echo "$work"/src/libsdl2-[0-9]*/)
  ttf=$(echo "$work"/src/libsdl2-ttf-*/)
  [ -d "$ft" ] && [ -d "$sdl" ] && [ -d "$ttf" ] || fail "unexpected source trees in $work/src"
  [ -f "$ft/CMakeLists.txt" ] || ft=$(dirname "$(echo "$ft"/*/CMakeLists.txt | cut -d' ' -f1)")

  # FreeType's gzip support takes Debian's mingw-w64 zlib, the one the game
  # links for replay links: its own copy of zlib beside it would clash.
  cmake_lib "$ft" "$work/freetype" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$mingw_zlib/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$mingw_zlib/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  # Only what the game uses: video, events, timers, the software renderer, and
  # the joystick drivers (DirectInput and XInput) that gamepads need.
  cmake_lib "$sdl" "$work/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_AUDIO=OFF -DSDL_JOYSTICK=ON -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
    -DSDL_POWER=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_DIRECTX=ON \
    -DSDL_RENDER_D3D=OFF -DSDL_WASAPI=OFF
  cmake_lib "$ttf" "$work/sdl2_ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
  cmake_lib /usr/src/googletest "$work/googletest" -DINSTALL_GTEST=ON -DBUILD_GMOCK=OFF

  # The licences of what the game links statically, for the zip.
  mkdir -p "$stage/licences"
  cp "$sdl/LICENSE.txt" "$stage/licences/SDL2.txt"
  cp "$ttf/LICENSE.txt" "$stage/licences/SDL2_ttf.txt"
  cp "$ft/LICENSE.TXT" "$stage/licences/freetype.txt"
  cp "$ft/docs/FTL.TXT" "$stage/licences/freetype-FTL.txt"
  cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64.txt"
  echo "$versions" >"$stage/VERSIONS"
  rm -rf "$libs"
  mv "$stage" "$libs"
  rm -rf "$work"
  say "libraries built in $((SECONDS - t0)) s"
}

mkdir -p "$cache"
exec 9>"$cache/windows-libs.lock"
flock 9
if [ -f "$libs/VERSIONS" ]; then
  say "libraries from the cache: $libs"
else
  build_libs
fi
flock -u 9

# --- The game, its tests and the zip ---------------------------------------------
# Optimised as on Linux (-O2), stripped, with no flags of the builder's; the
# tests run through tests/wine.sh.
# BUILD_WINDOWS_TESTS=OFF builds the game alone (scripts/release.sh does).
with_tests=${BUILD_WINDOWS_TESTS:-ON}
mkdir -p "$build"
# Found libraries stay in CMake's cache: another set of them needs a new one.
if [ -f "$build/CMakeCache.txt" ] &&
    grep -o '[^][;="]*/windows-libs-[0-9a-f]*' "$build/CMakeCache.txt" | grep -qvxF "$libs"; then
  say "libraries changed: configuring $build afresh"
  rm -f "$build/CMakeCache.txt"
fi
cmake -S . -B "$build" -G Ninja --toolchain cmake/mingw-w64.cmake -DCMAKE_FIND_ROOT_PATH="$libs" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS= -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_RC_FLAGS= \
  -DCMAKE_EXE_LINKER_FLAGS= -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
  -DPUKONBO_TESTS="$with_tests" -DPUKONBO_BENCH="$with_tests" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tests/wine.sh" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; fail "configuring $build failed"; }
cmake --build "$build" -j2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=pukonbo-$version
zip=$build/$name-windows-x86_64.zip
stage=$build/zip/$name
rm -rf "$build/zip" "$zip"
mkdir -p "$stage/licences"
# The replay tool too, a console program: every recording and --help name it.
cp "$build/pukonbo.exe" "$build/pukonbo-replay.exe" "$stage/"
# Text as Notepad has always shown it: CRLF line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf packaging/windows/README.txt "$stage/README.txt"
crlf LICENSE "$stage/LICENSE.txt"
crlf fonts/DejaVu-LICENSE "$stage/licences/DejaVu-fonts.txt"
crlf /usr/share/doc/fonts-noto-cjk/copyright "$stage/licences/Noto-CJK-font.txt"
crlf /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/licences/zlib.txt"
for f in "$libs"/licences/*.txt; do crlf "$f" "$stage/licences/$(basename "$f")"; done
# The same files give the same zip: names sorted, every entry dated the
# commit's time (SOURCE_DATE_EPOCH when set), no owners or extra fields.
sde=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1767225600)}
python3 - "$build/zip" "$name" "$zip" "$sde" <<'EOF'
import os, sys, time, zipfile
top, name, out, sde = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
# Zip times are plain dates from 1980 on, read as UTC here.
when = time.gmtime(max(sde, 315532800))[:6]
entries = []
for folder, dirs, files in os.walk(os.path.join(top, name)):
    rel = os.path.relpath(folder, top).replace(os.sep, "/")
    entries.append(rel + "/")
    entries += [rel + "/" + f for f in files]
with zipfile.ZipFile(out, "w") as z:
    for entry in sorted(entries):
        info = zipfile.ZipInfo(entry, when)
        info.create_system = 0
        if entry.endswith("/"):
            info.external_attr = 0x10  # MS-DOS directory
            z.writestr(info, b"")
        else:
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(top, entry), "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)
EOF
rm -rf "$build/zip"
say "$build/pukonbo.exe ($(stat -c %s "$build/pukonbo.exe") bytes) and $zip ($(stat -c %s "$zip") bytes)"
