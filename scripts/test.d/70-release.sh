#!/usr/bin/env bash
# The release (scripts/release.sh), made twice from two clones of HEAD in two
# folders of different names, one after the other, the second with an empty
# compiler cache, under umask 077 and in another builder's environment (flags
# for the compilers, a launcher, tools and an SDL2 first on the PATH, a home
# with settings for git, ccache, CMake and emscripten): the
# same files, byte for byte, with no folder of either clone inside them. Every file carries the
# version of CMakeLists.txt, as NEWS and the metainfo do; lintian passes the
# package with no error and no warning; the package unpacks into a scratch
# root, its game names that version, as the zip's does under Wine, and its
# replay tool plays a golden replay; its programs carry Debian's hardening;
# BUILDINFO names what built the release; the page archive unpacks to a page
# that plays in Chromium; the checksums check; a tree with changes or stray
# files is refused.
# The test command makes the native part (source, package, page): the
# Windows build twice more would cost minutes. RELEASE_FULL=1 makes all five,
# the zip checked under Wine too (with PUKONBO_WINEPREFIX set, in that prefix
# and without waiting for other Wine sessions on the shared one):
#   RELEASE_FULL=1 scripts/test.d/70-release.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
here=$PWD
fail() { echo "70-release: $*" >&2; exit 1; }
t0=$SECONDS
native=1 flag=--native
[ "${RELEASE_FULL:-0}" = 1 ] && native=0 flag=""
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# --- The version, in its one place, and the history beside it
version=$(sed -n 's/^project(pukonbo VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no 'project(pukonbo VERSION ...)' in CMakeLists.txt"
python3 - "$version" NEWS packaging/io.github.pukonbo.Pukonbo.metainfo.xml <<'EOF' || exit 1
import re, sys
import xml.etree.ElementTree as ET
version, news, metainfo = sys.argv[1:]
entries = re.findall(r"^Pukonbo (\S+) \((\d{4}-\d\d-\d\d)\)$", open(news).read(), re.M)
releases = [(r.get("version"), r.get("date")) for r in ET.parse(metainfo).getroot().iter("release")]
def fail(line):
    print("70-release: " + line, file=sys.stderr)
    sys.exit(1)
if not entries or entries[0][0] != version:
    fail(f"NEWS's newest entry is not {version}, the version in CMakeLists.txt: {entries[:1]}")
if entries != sorted(entries, key=lambda e: e[1], reverse=True):
    fail("NEWS is not newest first")
if releases != entries:
    fail(f"the metainfo's releases {releases} are not NEWS's {entries}")
EOF

# --- Two clones of HEAD, released one after the other
commit=$(git rev-parse HEAD)
clone() {
  git clone -q --no-checkout "$here" "$1" && git -C "$1" checkout -q --detach "$commit"
}
first=$tmp/first-clone/pukonbo
second=$tmp/the-second-clone-xyz/pukonbo
# The second with an empty compiler cache of its own, cloned and made under
# umask 077 by a builder whose environment would change every build if it
# reached them: the compilers' flags, emcc's; a compiler launcher, and
# compilers, build tools and an SDL2 found first on the PATH (CMake looks for
# packages beside each folder of the PATH, as it looks in /usr/local), or
# through CMAKE_PREFIX_PATH, pkg-config's path or CMake's package registry;
# a ccache.conf that runs its own compiler; emscripten settings; and a git
# that, globally and in the clone, would change the source archive's bytes
# (CRLF line ends, files that only the owner reads, files left out by
# attributes). Each of the builder's tools fails loudly if it runs. A
# release depends on none of it, nor on what the cache holds or on the
# builder's umask.
hostile=$tmp/builder
mkdir -p "$hostile/bin" "$hostile/lib/cmake/SDL2" "$hostile/lib/pkgconfig" "$hostile/home/.config/git" \
  "$hostile/home/.config/ccache" "$hostile/home/.cmake/packages/SDL2" "$hostile/ccache"
printf '#!/bin/sh\necho "the builder'"'"'s $(basename "$0") ran in the release" >&2\nexit 1\n' >"$hostile/bin/tool"
chmod +x "$hostile/bin/tool"
for name in launcher c++ g++ gcc cc x86_64-linux-gnu-g++ ccache cmake ninja pkg-config emcc node python3 git; do
  ln -s tool "$hostile/bin/$name"
done
echo 'message(FATAL_ERROR "the builder'"'"'s SDL2 was found")' >"$hostile/lib/cmake/SDL2/SDL2Config.cmake"
cp "$hostile/lib/cmake/SDL2/SDL2Config.cmake" "$hostile/lib/cmake/SDL2/sdl2-config.cmake"
printf 'Name: sdl2\nDescription: the builder'"'"'s\nVersion: 99\nCflags: -DBUILDERS_SDL2\n' >"$hostile/lib/pkgconfig/sdl2.pc"
cp "$hostile/lib/pkgconfig/sdl2.pc" "$hostile/lib/pkgconfig/wayland-client.pc"
echo "$hostile/lib/cmake/SDL2" >"$hostile/home/.cmake/packages/SDL2/builder"
printf 'prefix_command = %s\ncompiler = %s\n' "$hostile/bin/launcher" "$hostile/bin/c++" |
  tee "$hostile/home/.config/ccache/ccache.conf" >"$hostile/ccache/ccache.conf"
echo 'raise Exception("the builder'"'"'s emscripten settings were read")' >"$hostile/home/.emscripten"
# Git's global settings, where git looks for them: they also hide the stray
# file of the refusal below from git status.
printf '[core]\n\tautocrlf = true\n\tattributesFile = %s\n\texcludesFile = %s\n' "$tmp/attributes" \
  "$hostile/home/.config/git/ignore" | tee "$hostile/home/.gitconfig" >"$tmp/gitconfig"
echo stray-from-home.txt >"$hostile/home/.config/git/ignore"
echo "README.md export-ignore" >"$tmp/attributes"
builder=(HOME="$hostile/home" XDG_CONFIG_HOME="$hostile/home/.config" GIT_CONFIG_GLOBAL="$tmp/gitconfig"
  PATH="$hostile/bin:$PATH" CMAKE_PREFIX_PATH="$hostile" PKG_CONFIG_PATH="$hostile/lib/pkgconfig"
  CMAKE_C_COMPILER_LAUNCHER="$hostile/bin/launcher" CMAKE_CXX_COMPILER_LAUNCHER="$hostile/bin/launcher"
  CCACHE_DIR="$hostile/ccache" EM_CONFIG="$hostile/home/.emscripten"
  CFLAGS="-O0 -march=native" CXXFLAGS="-O0 -march=native" LDFLAGS="-Wl,--hash-style=sysv" EMCC_CFLAGS=-O0)
for dir in "$first" "$second"; do
  mask=022 vars=()
  [ "$dir" = "$second" ] && mask=077 vars=("${builder[@]}")
  mkdir -p "${dir%/*}"
  (umask $mask && clone "$dir" && cd "$dir" &&
    if [ "$dir" = "$second" ]; then
      git config tar.umask 0077 && echo "NEWS export-ignore" >.git/info/attributes
    fi &&
    env "${vars[@]}" scripts/release.sh $flag) >"$dir.log" 2>&1 ||
    { cat "$dir.log" >&2; fail "scripts/release.sh $flag failed in a clone of HEAD (umask $mask)"; }
done
t1=$SECONDS

expected="BUILDINFO
SHA256SUMS
pukonbo-$version-web.tar.gz
pukonbo-$version.tar.gz
pukonbo_${version}_amd64.deb"
[ "$native" = 1 ] || expected+=$'\n'"pukonbo-$version-windows-x86_64.zip"
expected=$(LC_ALL=C sort <<<"$expected")
for dir in "$first" "$second"; do
  files=$(cd "$dir/dist" && LC_ALL=C ls)
  [ "$files" = "$expected" ] || { diff <(echo "$expected") <(echo "$files") >&2 || true; fail "dist/ holds other files (< expected, > made)"; }
done
for f in $expected; do
  cmp -s "$first/dist/$f" "$second/dist/$f" && continue
  command -v diffoscope >/dev/null &&
    diffoscope --text - "$first/dist/$f" "$second/dist/$f" 2>&1 | head -80 >&2
  fail "$f differs between the two clones' releases (diffoscope shows where)"
done
(cd "$first/dist" && sha256sum --quiet -c SHA256SUMS) || fail "dist/SHA256SUMS does not check"
dist=$first/dist
[ "$(cut -c67- "$dist/SHA256SUMS")" = "$(grep -vx SHA256SUMS <<<"$expected")" ] ||
  fail "dist/SHA256SUMS does not cover every other file of dist/"

# --- BUILDINFO: the commit, and the system, tools and libraries that built it
for want in "Version: $version" "Commit: $commit" "Source-Date-Epoch: $(git log -1 --format=%ct "$commit")" \
    "Build-System: $(. /etc/os-release && echo "$PRETTY_NAME")" " CXXFLAGS=" " LDFLAGS=" " g++ " " cmake version " \
    " emcc " " cmake (= " " emscripten (= " " libsdl2-dev (= " " libsdl2-ttf-dev (= " " libfreetype-dev (= "; do
  grep -qF -- "$want" "$dist/BUILDINFO" || fail "BUILDINFO lacks '$want'"
done
if [ "$native" != 1 ]; then
  grep -qE '^Windows-Libraries: libsdl2 [^,]+, libsdl2-ttf [^,]+, freetype ' "$dist/BUILDINFO" ||
    fail "BUILDINFO does not name the Windows libraries' versions"
fi

# --- The source: HEAD's files under pukonbo-VERSION/, no build output
mkdir "$tmp/src"
tar -xzf "$dist/pukonbo-$version.tar.gz" -C "$tmp/src"
[ "$(ls "$tmp/src")" = "pukonbo-$version" ] || fail "the source archive does not hold one folder pukonbo-$version"
diff <(git ls-tree -r --name-only "$commit" | LC_ALL=C sort) \
  <(cd "$tmp/src/pukonbo-$version" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >&2 ||
  fail "the source archive's files are not HEAD's (< HEAD, > archive)"

# --- The package: Debian's checker passes it; its version, and the game it
# installs says it; its replay tool plays as the golden replays expect.
deb=$dist/pukonbo_${version}_amd64.deb
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
# Information tags are allowed. The one given today is
# hardening-no-fortify-functions for pukonbo-replay: it is built with
# _FORTIFY_SOURCE as the game is, but none of its libc calls has a size
# the compiler could check, so none became a checked one (__memcpy_chk...).
# Lintian also says that it runs as root (CI does), which is not about the package.
lintian --display-info --pedantic --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 ||
  { cat "$tmp/lintian.log" >&2; fail "lintian finds errors or warnings in $(basename "$deb")"; }
grep -v '^running with root privileges' "$tmp/lintian.log" | grep -E '^[EW]:' >&2 &&
  fail "lintian finds errors or warnings in $(basename "$deb")"
dpkg-deb -x "$deb" "$tmp/root"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$tmp/root/usr/games/pukonbo" --version) ||
  fail "the packaged pukonbo --version failed"
[ "$out" = "pukonbo $version" ] || fail "the packaged pukonbo --version says '$out', not 'pukonbo $version'"
"$tmp/root/usr/games/pukonbo-replay" tests/replays/banana_bus.script >"$tmp/replay.jsonl" ||
  fail "the packaged pukonbo-replay failed"
cmp -s "$tmp/replay.jsonl" tests/replays/banana_bus.jsonl ||
  fail "the packaged pukonbo-replay does not play tests/replays/banana_bus.script as expected"
# Debian's hardening in both programs: full RELRO (read-only relocations
# bound at start), position-independent, the stack protector; and checked
# libc calls in the game (see lintian's note on pukonbo-replay above).
for program in pukonbo pukonbo-replay; do
  elf=$tmp/root/usr/games/$program
  readelf -lW "$elf" | grep -q GNU_RELRO || fail "$program has no RELRO"
  readelf -dW "$elf" | grep -qE 'BIND_NOW|FLAGS_1.*\bNOW\b' || fail "$program does not bind at start (-z now)"
  readelf -hW "$elf" | grep -q 'Type:.*DYN' || fail "$program is not position-independent"
  symbols=$(nm -D "$elf")
  grep -qw __stack_chk_fail <<<"$symbols" || fail "$program has no stack protector"
  [ "$program" = pukonbo-replay ] || grep -qE '__[a-z_]+_chk(@|$)' <<<"$(grep -vw __stack_chk_fail <<<"$symbols")" ||
    fail "$program calls no fortified libc function"
done

# --- The page: its version, and it plays in the browser from its folder alone
mkdir "$tmp/web"
tar -xzf "$dist/pukonbo-$version-web.tar.gz" -C "$tmp/web"
site=$tmp/web/pukonbo-$version-web
[ -f "$site/index.html" ] || fail "the page archive has no pukonbo-$version-web/index.html"
grep -qF "title=\"Pukonbo $version\"" "$site/index.html" || fail "the page does not carry version $version"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node tests/web/site_test.mjs "$site" "$version" >"$tmp/page.log" 2>&1 ||
  { cat "$tmp/page.log" >&2; fail "the unpacked page fails in the browser"; }

# --- The Windows program: its version resource, and what it says under Wine
if [ "$native" != 1 ]; then
  mkdir "$tmp/zip"
  (cd "$tmp/zip" && cmake -E tar xf "$dist/pukonbo-$version-windows-x86_64.zip")
  exe=$tmp/zip/pukonbo-$version/pukonbo.exe
  [ -f "$exe" ] || fail "the zip has no pukonbo-$version/pukonbo.exe"
  resources=$(x86_64-w64-mingw32-windres -i "$exe" -O rc)
  for key in FileVersion ProductVersion; do
    grep -q "VALUE \"$key\", \"$version\"" <<<"$resources" || fail "the exe's $key is not $version"
  done
  grep -q "FILEVERSION ${version//./, }, 0" <<<"$resources" || fail "the exe's FILEVERSION is not $version"
  # Wine wants a display even for a line of text: a session of its own.
  out=$(
    . tests/xvfb.sh
    . tests/wine_session.sh
    wine_session
    tests/wine.sh "$exe" --version </dev/null 2>/dev/null | tr -d '\r'
  ) || fail "the zip's pukonbo.exe --version failed under Wine"
  [ "$out" = "pukonbo $version" ] || fail "the zip's pukonbo.exe --version says '$out' under Wine, not 'pukonbo $version'"
fi

# --- No folder of either clone in any file shipped
unpacked=("$tmp/root" "$site")
[ "$native" = 1 ] || unpacked+=("$tmp/zip")
leaks=$(find "${unpacked[@]}" -type f -exec strings -a {} + | grep -E "$tmp|first-clone|the-second-clone-xyz|$here|windows-work" || true)
[ -z "$leaks" ] || { head -5 <<<"$leaks" >&2; fail "a shipped file names the folder it was built in"; }

# --- A tree with changes, or with a file git does not know, is refused
# (dist/ and build-release-*/ from the release above are ignored and do not count).
refused() {  # WHAT [VARIABLE=VALUE...]: scripts/release.sh must refuse in one line
  local what=$1 status=0
  shift
  (cd "$first" && env "$@" scripts/release.sh --native) >"$tmp/refusal" 2>&1 || status=$?
  [ "$status" != 0 ] || fail "scripts/release.sh ran on a tree with $what"
  [ "$(wc -l <"$tmp/refusal")" = 1 ] || { cat "$tmp/refusal" >&2; fail "the refusal of $what is not one line"; }
  [ -f "$first/dist/SHA256SUMS" ] || fail "refusing a tree with $what removed the last release"
}
[ -z "$(git -C "$first" status --porcelain)" ] ||
  fail "a release leaves files that git does not ignore, and the next one would be refused"
echo >>"$first/README.md"
refused "a changed file"
git -C "$first" checkout -q README.md
touch "$first/stray.txt"
refused "an untracked file"
rm "$first/stray.txt"
# The builder's git hides this one; the release looks with no settings of the builder's.
touch "$first/stray-from-home.txt"
[ -z "$(HOME="$hostile/home" GIT_CONFIG_GLOBAL="$tmp/gitconfig" git -C "$first" status --porcelain)" ] ||
  fail "the builder's git settings do not hide stray-from-home.txt, so they test nothing"
refused "an untracked file that the builder's git settings hide" "${builder[@]}"

for dir in "$first" "$second"; do
  echo "release in ${dir%/pukonbo}:"
  (cd "$dir/dist" && for f in *; do printf '  %-40s %9s  %s\n' "$f" "$(stat -c %s "$f")" "$(sha256sum <"$f" | cut -c1-64)"; done)
done
echo "release: the same bytes from two clones; two releases $((t1 - t0)) s, checks $((SECONDS - t1)) s"
