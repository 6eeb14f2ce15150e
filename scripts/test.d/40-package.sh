#!/usr/bin/env bash
# The desktop install and the Debian package: the menu entry and the metadata
# validate, the icons are the window icon, an install into a scratch prefix
# holds exactly the expected files, the package carries the same files and
# depends on the SDL2 libraries, and the manual page renders with its keys.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
app=io.github.pukonbo.Pukonbo
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "40-package: $*" >&2; exit 1; }

# --- Menu entry and software-centre metadata, as written in the tree
# Hints count too: a hint is how it reports an entry that lands in no menu section.
out=$(desktop-file-validate packaging/$app.desktop 2>&1) && [ -z "$out" ] ||
  { echo "$out" >&2; fail "$app.desktop does not validate cleanly"; }
grep -qx 'Categories=Game;ArcadeGame;' packaging/$app.desktop || fail "the menu entry is not in Game;ArcadeGame;"
appstreamcli validate --no-net packaging/$app.metainfo.xml >"$tmp/as.log" 2>&1 ||
  { cat "$tmp/as.log" >&2; fail "$app.metainfo.xml does not validate"; }
grep -qx 'Icon=pukonbo' packaging/$app.desktop || fail "the menu entry's icon is not 'pukonbo'"
grep -qx 'Exec=pukonbo' packaging/$app.desktop || fail "the menu entry does not start 'pukonbo'"
grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" packaging/$app.metainfo.xml ||
  fail "the metainfo does not launch $app.desktop"

# The metainfo gives the screenshot's size; it must be the committed picture's.
[ -f docs/screenshot.png ] || fail "docs/screenshot.png is missing (tools/screenshot.sh takes it)"
shot=$(identify -format '%m %w %h' docs/screenshot.png)
read -r kind width height <<<"$shot"
[ "$kind" = PNG ] || fail "docs/screenshot.png is $kind, not PNG"
grep -q "width=\"$width\" height=\"$height\"" packaging/$app.metainfo.xml ||
  fail "the metainfo's screenshot size is not ${width}x$height, the size of docs/screenshot.png"

# --- Icons: the window icon, background transparent as in the window, enlarged
# by whole factors with every pixel kept square and sharp.
for size in 32 64 128 256; do
  png=packaging/icons/pukonbo-$size.png
  [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${size}x$size" ] || fail "$png is not a ${size}x$size PNG"
  diff=$(convert pictures/icon.gif -transparent '#C6C6C6' -scale $((size * 100 / 32))% png32:- |
           compare -metric AE - "$png" null: 2>&1) || true
  [ "$diff" = 0 ] || fail "$png differs from pictures/icon.gif in $diff pixels (run tools/draw-icons.py)"
done

# --- Install into a scratch prefix: exactly these files, nothing more.
expected="bin/pukonbo
share/applications/$app.desktop
share/doc/pukonbo/LICENSE
share/doc/pukonbo/DejaVu-LICENSE
share/icons/hicolor/128x128/apps/pukonbo.png
share/icons/hicolor/256x256/apps/pukonbo.png
share/icons/hicolor/32x32/apps/pukonbo.png
share/icons/hicolor/64x64/apps/pukonbo.png
share/man/man6/pukonbo.6.gz
share/metainfo/$app.metainfo.xml"
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
installed=$(cd "$tmp/prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$(LC_ALL=C sort <<<"$expected")" ] ||
  { diff <(LC_ALL=C sort <<<"$expected") <(echo "$installed") >&2 || true; fail "installed files differ (< expected, > installed)"; }
[ -x "$tmp/prefix/bin/pukonbo" ] || fail "bin/pukonbo is not executable"
desktop-file-validate "$tmp/prefix/share/applications/$app.desktop" || fail "the installed menu entry does not validate"

# --- The manual page renders without warnings and names the keys.
zcat "$tmp/prefix/share/man/man6/pukonbo.6.gz" | cmp -s - packaging/pukonbo.6 ||
  fail "the installed pukonbo.6.gz is not packaging/pukonbo.6 (configure $build again)"
MANWIDTH=80 man --warnings -l "$tmp/prefix/share/man/man6/pukonbo.6.gz" >"$tmp/man.txt" 2>"$tmp/man.err" ||
  fail "man cannot render pukonbo.6"
[ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; fail "pukonbo.6 renders with warnings"; }
for want in 'PUKONBO(6)' 'KEYS' 'Left, Right, Up, Down'; do
  grep -qF -- "$want" "$tmp/man.txt" || fail "the rendered manual page lacks '$want'"
done
grep -qE '^ +Z +Drop the banana' "$tmp/man.txt" || fail "the rendered manual page does not give the Z key"
awk 'length > 80 { exit 1 }' "$tmp/man.txt" || fail "the rendered manual page is wider than 80 columns"

# --- The Debian package: same files under /usr, games section, SDL2 dependencies.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$tmp"/pkg/pukonbo_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single pukonbo_*.deb"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = pukonbo ] || fail "the package is not named pukonbo"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package has no maintainer"
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" packaging/$app.metainfo.xml ||
  fail "the metainfo has no release $version, the version being packaged"
grep -q "\"Pukonbo $version\"" packaging/pukonbo.6 || fail "pukonbo.6 does not name version $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libc6; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = libdecor-0-plugin-1-cairo ] ||
  fail "the package does not recommend libdecor's plug-in, the window frame on Wayland"
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | LC_ALL=C sort)
[ "$packaged" = "$(LC_ALL=C sort <<<"$expected")" ] ||
  { diff <(LC_ALL=C sort <<<"$expected") <(echo "$packaged") >&2 || true; fail "packaged files differ (< expected, > packaged)"; }

echo "package $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
