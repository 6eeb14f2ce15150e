#!/usr/bin/env bash
# Makes a release of the commit checked out, into dist/:
#   scripts/release.sh            all five files
#   scripts/release.sh --native   all but the Windows zip (no mingw, no Wine)
# dist/ then holds
#   pukonbo_VERSION_amd64.deb                 the Debian package
#   pukonbo-VERSION-windows-x86_64.zip        the Windows program
#   pukonbo-VERSION-web.tar.gz                the page, for any static host
#   pukonbo-VERSION.tar.gz                    the source (git archive)
#   BUILDINFO                                 what built them: system, tools, libraries, flags
#   SHA256SUMS                                over the others
# VERSION is the one in CMakeLists.txt's project(); NEWS and the metainfo
# must name it as the newest release.
#
# The same commit gives the same bytes wherever, whenever and by whomever it
# is built: every time stamp is the commit's (SOURCE_DATE_EPOCH), the builds
# keep no folder path and take their flags from here, never from the
# builder's variables, git archive reads none of git's configuration, the
# archives list their files sorted, owned by root, and no file's mode
# depends on the builder's umask.
# Everything is built afresh in build-release-*/, never in a developer's build.
set -euo pipefail
# The builder's CFLAGS, CXXFLAGS, LDFLAGS, CC, EMCC_CFLAGS, CMAKE_TOOLCHAIN_FILE
# and the like would reach the builds (an exported -march=native would ship a
# program that dies on older processors), and so would the builder's tools
# and home: a compiler, cmake or SDL2 found first on the PATH (CMake looks
# for packages beside each folder of the PATH), a compiler launcher, git's
# global excludesFile (which would hide a stray file from the check below),
# ccache.conf, CMake's package registry, emscripten's or Python's user
# settings. The release runs again, in the C.UTF-8 locale and UTC, on the
# system's PATH, with an empty home of its own (build-release-home/) and
# only where things are: the user, the temporary folder, the compiler cache
# and this project's cache (each resolved here, from the builder's home or
# variables; neither changes a byte, as the release test shows), and apt's
# proxies.
readonly system_path=/usr/sbin:/usr/bin:/sbin:/bin
if [ "${PUKONBO_RELEASE_ENV:-}" != clean ]; then
  PATH=$system_path
  here=$(cd "$(dirname "$0")/.." && pwd)
  keep=()
  for name in USER LOGNAME TMPDIR TERM CCACHE_DISABLE \
      http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
    [ -z "${!name+set}" ] || keep+=("$name=${!name}")
  done
  cache_home=${XDG_CACHE_HOME:-$HOME/.cache}
  keep+=("PUKONBO_CACHE=$(realpath -m "${PUKONBO_CACHE:-$cache_home/pukonbo}")")
  # The compiler cache, where and as large as the builder keeps it; none of
  # its other settings.
  if command -v ccache >/dev/null; then
    keep+=("CCACHE_DIR=$(realpath -m "$(ccache -k cache_dir)")" "CCACHE_MAXSIZE=$(ccache -k max_size)")
  fi
  home=$here/build-release-home
  rm -rf "$home"
  mkdir -m 700 "$home"
  exec /usr/bin/env -i "${keep[@]}" HOME="$home" PATH="$system_path" PUKONBO_RELEASE_ENV=clean \
    LC_ALL=C.UTF-8 TZ=UTC0 /bin/bash "$here/scripts/release.sh" "$@"
fi
cd "$(dirname "$0")/.."
root=$PWD
# Every file made here as 0644 or 0755 whatever the builder's umask, as
# dpkg-buildpackage does: tools such as CPack copy modes from disk.
umask 022
say() { echo "release: $*"; }
fail() { echo "release: $*" >&2; exit 1; }

native_only=0
case "${1:-}" in
  "") ;;
  --native) native_only=1 ;;
  *) echo "usage: scripts/release.sh [--native]" >&2; exit 2 ;;
esac

# --- One commit, nothing else --------------------------------------------------
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || fail "not a git work tree: a release is made from a commit"
[ -z "$(git status --porcelain --untracked-files=normal)" ] ||
  fail "the tree has changes or untracked files that are not ignored; commit or remove them first (git status)"
commit=$(git rev-parse HEAD)
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)

# --- One version ------------------------------------------------------------------
version=$(sed -n 's/^project(pukonbo VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no 'project(pukonbo VERSION ...)' in CMakeLists.txt"
news=$(sed -n -E 's/^Pukonbo ([^ ]+) \(([0-9-]+)\)$/\1 \2/p' NEWS | head -1)
[ "${news% *}" = "$version" ] ||
  fail "NEWS's newest entry is '${news% *}', not $version, the version in CMakeLists.txt"
metainfo=packaging/io.github.pukonbo.Pukonbo.metainfo.xml
grep -q "<release version=\"$version\" date=\"${news#* }\"" "$metainfo" ||
  fail "$metainfo has no <release version=\"$version\" date=\"${news#* }\"> as NEWS has"
say "pukonbo $version at $commit, times $(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC"

# One build folder per part, each as deep in the tree as the test command's
# own (build/, build-windows/): objects keep no folder, so a compiler cache
# serves them to any clone and from those builds, as long as it hashes paths
# relative to the tree.
deb_dir=$root/build-release-deb web_dir=$root/build-release-web windows_dir=$root/build-release-windows
source_git=$root/build-release-source.git dist=$root/dist
rm -rf "$deb_dir" "$web_dir" "$windows_dir" "$source_git" "$dist"
mkdir -p "$deb_dir" "$web_dir" "$windows_dir" "$dist"
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
# No launcher but the compiler cache, the system's; its settings are these
# and no file's.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
if command -v ccache >/dev/null; then
  : >"$HOME/ccache.conf"
  export CCACHE_CONFIGPATH=$HOME/ccache.conf
  CMAKE_C_COMPILER_LAUNCHER=$(command -v ccache) CMAKE_CXX_COMPILER_LAUNCHER=$(command -v ccache)
  export CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
fi
# CMake finds packages in the system's folders alone: not in /usr/local
# (first in its list, ahead of Debian's), nor through a package registry.
find_system=(-DCMAKE_IGNORE_PREFIX_PATH=/usr/local -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
# pkg-config's own list, less /usr/local.
PKG_CONFIG_LIBDIR=$(pkg-config --variable pc_path pkg-config 2>/dev/null | tr ':' '\n' | grep -v '^/usr/local/' | paste -sd:) || true
export PKG_CONFIG_LIBDIR
t0=$SECONDS
made() { say "$1 made in $((SECONDS - t0)) s"; t0=$SECONDS; }
# Archives: names sorted, the commit's time, root's, modes without the umask's say.
tar_gz() {  # OUTPUT DIR NAME: DIR/NAME as OUTPUT, a .tar.gz
  tar --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
    --numeric-owner --mode=u+rw,go=rX,a-s -C "$2" "$3" | gzip -9n >"$1"
}

# --- The source -------------------------------------------------------------------
# git archive as any git writes it: the builder's or the system's git
# configuration and attributes, or this clone's own, would change its bytes
# (core.autocrlf=true gives CRLF sources, tar.umask other modes). It runs in
# an empty repository of no settings, without templates, that borrows this
# one's objects, with no configuration read but the defaults named here.
plain_git() {
  env GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null GIT_ATTR_NOSYSTEM=1 HOME="$source_git" \
    XDG_CONFIG_HOME="$source_git" git -c core.autocrlf=false -c core.eol=lf -c tar.umask=0002 "$@"
}
plain_git init -q --bare --template= "$source_git"
echo "$(git rev-parse --path-format=absolute --git-common-dir)/objects" >"$source_git/objects/info/alternates"
plain_git --git-dir="$source_git" archive --format=tar --prefix="pukonbo-$version/" "$commit" |
  gzip -9n >"$dist/pukonbo-$version.tar.gz" || fail "git archive of $commit failed"
rm -rf "$source_git"
made "source archive"

# --- The Debian package --------------------------------------------------------------
# Optimised as the test command builds the game (-O2), but without debug
# information, which CPack strips anyway: a compiler cache hands the compiler
# relative paths, and debug information with other paths would give the
# program another build ID. CPack stamps the package's files and headers
# with SOURCE_DATE_EPOCH.
# What the game and the page take to build (dpkg-shlibdeps and dpkg-buildflags
# come with build-essential).
scripts/install-deps.sh web >/dev/null
# Debian's hardening, as its own packages get it: fortified libc calls, the
# stack protector, format checks, full RELRO with immediate binding (the
# compiler makes position-independent programs by default). The flags come
# from dpkg-buildflags alone, not from the builder's DEB_* variables or home
# folder, less the debug information and the path mapping, which
# CMakeLists.txt does for every build.
if command -v dpkg-buildflags >/dev/null; then
  buildflag() { env -i PATH="$PATH" DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
  cppflags=$(buildflag CPPFLAGS) cxxflags=$(buildflag CXXFLAGS) ldflags=$(buildflag LDFLAGS)
else
  cppflags="-D_FORTIFY_SOURCE=2" cxxflags="-O2 -fstack-protector-strong -Wformat -Werror=format-security"
  ldflags="-Wl,-z,relro -Wl,-z,now"
fi
cxxflags=$(tr ' ' '\n' <<<"$cppflags $cxxflags" | grep -vE '^(-g[0-9]*|-f(file|debug|macro)-prefix-map=.*|)$' | paste -sd' ')
cmake -S . -B "$deb_dir" -G Ninja "${find_system[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DPUKONBO_TESTS=OFF \
  -DPUKONBO_BENCH=OFF >"$deb_dir/release.log" 2>&1 || { cat "$deb_dir/release.log" >&2; fail "configuring the package failed"; }
cmake --build "$deb_dir" >>"$deb_dir/release.log" 2>&1 ||
  { tail -40 "$deb_dir/release.log" >&2; fail "building the game failed"; }
built=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$deb_dir/CMakeCache.txt")
[ "$built" = "$version" ] || fail "CMake says version $built, not $version"
cpack --config "$deb_dir/CPackConfig.cmake" -G DEB -B "$deb_dir/package" >>"$deb_dir/release.log" 2>&1 ||
  { tail -40 "$deb_dir/release.log" >&2; fail "cpack -G DEB failed"; }
deb=$deb_dir/package/pukonbo_${version}_amd64.deb
[ -f "$deb" ] || fail "cpack made no $(basename "$deb")"
cp "$deb" "$dist/"
made "Debian package"

# --- The page ------------------------------------------------------------------------
site=pukonbo-$version-web
(
  # Debian's emcc runs on the system's node and Python, whatever else is first
  # on the PATH; it keeps its own cache, the compiler cache is for the others.
  export NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3
  unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
  # Its flags: the project's own and CMake's for Release.
  emcmake cmake -S . -B "$web_dir/obj" -G Ninja "${find_system[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS= \
    -DCMAKE_EXE_LINKER_FLAGS= -DPUKONBO_WEB=ON \
    -DPUKONBO_GAME=OFF -DPUKONBO_TESTS=OFF -DPUKONBO_BENCH=OFF -DPUKONBO_WEB_SITE="$web_dir/$site" &&
    cmake --build "$web_dir/obj" --target pukonbo-web
) >"$web_dir/release.log" 2>&1 || { tail -40 "$web_dir/release.log" >&2; fail "building the page failed"; }
[ -f "$web_dir/$site/index.html" ] || fail "the page build left no index.html"
tar_gz "$dist/$site.tar.gz" "$web_dir" "$site"
made "page archive"

# --- The Windows program ----------------------------------------------------------------
if [ "$native_only" = 0 ]; then
  zip=pukonbo-$version-windows-x86_64.zip
  BUILD_WINDOWS_DIR=$windows_dir BUILD_WINDOWS_TESTS=OFF scripts/build-windows.sh >"$windows_dir/release.log" 2>&1 ||
    { tail -40 "$windows_dir/release.log" >&2; fail "building the Windows program failed (log: $windows_dir/release.log)"; }
  [ -f "$windows_dir/$zip" ] || fail "scripts/build-windows.sh made no $zip"
  cp "$windows_dir/$zip" "$dist/"
  made "Windows zip"
fi

# --- What built it ----------------------------------------------------------------------
# The same bytes again take the same tools: the system, each tool's own
# version, the Debian packages the builds used (the libraries the package
# depends on among them, since their versions are in its Depends, and the
# page's font, script, style sheet and picture tools, and the translations':
# gettext, po4a and AppStream's rules for the metainfo), the
# package's flags and, with the zip, the Windows libraries built into it.
packages=(binutils cmake ninja-build gzip tar git dpkg-dev g++ libc6-dev libsdl2-dev libsdl2-ttf-dev
  libfreetype-dev libx11-dev libwayland-dev libfast-float-dev emscripten clang-14 lld-14 llvm-14
  binaryen nodejs fonttools python3-brotli terser esbuild python3-png gettext po4a appstream
  fonts-noto-cjk)
compiler=$(dpkg -S "$(readlink -f "$(command -v g++)")" 2>/dev/null | cut -d: -f1) && packages+=("$compiler")
mapfile -t -O "${#packages[@]}" packages < <(dpkg-deb -f "$deb" Depends | tr ',' '\n' | awk '{ print $1 }')
[ "$native_only" = 1 ] || packages+=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev python3)
{
  echo "Source: pukonbo"
  echo "Version: $version"
  echo "Commit: $commit"
  echo "Source-Date-Epoch: $SOURCE_DATE_EPOCH"
  echo "Build-System: $(. /etc/os-release && echo "$PRETTY_NAME") $(cat /etc/debian_version 2>/dev/null || true)"
  echo "Build-Architecture: $(dpkg --print-architecture 2>/dev/null || uname -m)"
  echo "Build-Flags:"
  echo " CXXFLAGS=$cxxflags"
  echo " LDFLAGS=$ldflags"
  echo "Tools:"
  { g++ --version | sed -n 1p; cmake --version | sed -n 1p; echo "ninja $(ninja --version)"
    NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3 emcc --version 2>/dev/null | sed -n 1p
    echo "node $(node --version)"
    [ "$native_only" = 1 ] || x86_64-w64-mingw32-g++-posix --version | sed -n 1p; } | sed 's/^/ /'
  if [ "$native_only" = 0 ]; then
    # The libraries' folder, as the Windows build's CMake cache names it.
    libs=$(grep -o '[^][;="]*/windows-libs-[0-9a-f]*' "$windows_dir/CMakeCache.txt" | sed -n 1p)
    echo "Windows-Libraries: $(cat "$libs/VERSIONS")"
  fi
  echo "Installed-Build-Depends:"
  # Those installed: dpkg-query names the others on stderr and fails.
  { printf '%s\n' "${packages[@]}" | LC_ALL=C sort -u | xargs dpkg-query -W -f ' ${Package} (= ${Version}),\n' 2>/dev/null ||
    true; } | LC_ALL=C sort -u | sed '$ s/,$//'
} >"$dist/BUILDINFO" || fail "cannot write dist/BUILDINFO"

# --- Checksums --------------------------------------------------------------------------
(export LC_ALL=C && cd "$dist" && sha256sum -- BUILDINFO pukonbo* >SHA256SUMS)
say "dist/:"
(cd "$dist" && LC_ALL=C ls -l | awk 'NR > 1 { printf "  %-40s %9s bytes\n", $9, $5 }')
