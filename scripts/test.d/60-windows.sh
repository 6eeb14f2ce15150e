#!/usr/bin/env bash
# The Windows build: cross-built with mingw-w64 (scripts/build-windows.sh),
# checked as shipped (one static GUI exe with its icon, version and manifest;
# the zip's files), then its GoogleTest suites, golden replays and real
# window run under Wine (tests/windows_test.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "60-windows: $*" >&2; exit 1; }
t0=$SECONDS
scripts/build-windows.sh
t1=$SECONDS

exe=build-windows/pukonbo.exe
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "$exe is not a GUI-subsystem program"
# Only DLLs every Windows has: nothing to ship beside the exe.
dlls=$(awk '/DLL Name:/ { print toupper($3) }' <<<"$headers" | sort)
extra=$(grep -vxE 'ADVAPI32.DLL|GDI32.DLL|IMM32.DLL|KERNEL32.DLL|MSVCRT.DLL|OLE32.DLL|OLEAUT32.DLL|SETUPAPI.DLL|SHELL32.DLL|USER32.DLL|VERSION.DLL|WINMM.DLL|UUID.DLL' <<<"$dlls" || true)
[ -z "$extra" ] || fail "$exe needs DLLs that Windows does not have: $extra"
resources=$(x86_64-w64-mingw32-windres -i "$exe" -O rc)
grep -q '0, 1, 8,.*Has 8 elements' <<<"$resources" || fail "$exe has no icon of eight sizes"
grep -q "VALUE \"FileVersion\", \"$version\"" <<<"$resources" || fail "$exe has no version $version"
grep -q 'requestedExecutionLevel level=""asInvoker""' <<<"$resources" || fail "$exe has no manifest"
# Themed message boxes: under Wine they look the same either way.
grep -q 'name=""Microsoft.Windows.Common-Controls"" version=""6.0.0.0""' <<<"$resources" ||
  fail "$exe's manifest does not ask for the themed controls"
# The icon holds every size Windows asks for from 100 % to 200 %, in order;
# at 32, 64, 128 and 256 the desktop icons' pictures (the bitmaps of the
# same pixels, the PNGs themselves); and all of it as tools/draw-icons.py
# draws it, the small sizes included.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sizes=$(identify -format '%wx%h ' packaging/icons/pukonbo.ico)
[ "$sizes" = "16x16 20x20 24x24 32x32 48x48 64x64 128x128 256x256 " ] ||
  fail "pukonbo.ico holds $sizes, not 16, 20, 24, 32, 48, 64, 128 and 256 px"
for i in 3 5 6 7; do
  size=$(identify -format '%w' "packaging/icons/pukonbo.ico[$i]")
  convert "packaging/icons/pukonbo.ico[$i]" "png32:$tmp/$size.png"
  diff=$(compare -metric AE "$tmp/$size.png" "packaging/icons/pukonbo-$size.png" null: 2>&1) || true
  [ "$diff" = 0 ] || fail "pukonbo.ico's ${size}x$size image differs from pukonbo-$size.png (run tools/draw-icons.py)"
done
python3 tools/draw-icons.py --check || fail "packaging/icons is not as tools/draw-icons.py draws it"
# The zip: the exe, the replay tool, the README and the licences, no DLL.
zip=build-windows/pukonbo-$version-windows-x86_64.zip
listing=$(cd "$tmp" && cmake -E tar tf "$OLDPWD/$zip" | grep -v '/$' | LC_ALL=C sort)
expected="pukonbo-$version/LICENSE.txt
pukonbo-$version/README.txt
pukonbo-$version/licences/DejaVu-fonts.txt
pukonbo-$version/licences/Noto-CJK-font.txt
pukonbo-$version/licences/SDL2.txt
pukonbo-$version/licences/SDL2_ttf.txt
pukonbo-$version/licences/freetype-FTL.txt
pukonbo-$version/licences/freetype.txt
pukonbo-$version/licences/mingw-w64.txt
pukonbo-$version/licences/zlib.txt
pukonbo-$version/pukonbo-replay.exe
pukonbo-$version/pukonbo.exe"
[ "$listing" = "$expected" ] || { diff <(echo "$expected") <(echo "$listing") >&2 || true; fail "the zip's files differ (< expected, > zipped)"; }
(cd "$tmp" && cmake -E tar xf "$OLDPWD/$zip")
cmp -s "$tmp/pukonbo-$version/pukonbo.exe" "$exe" || fail "the zip's exe is not $exe"
replay_exe=$tmp/pukonbo-$version/pukonbo-replay.exe
cmp -s "$replay_exe" build-windows/pukonbo-replay.exe || fail "the zip's pukonbo-replay.exe is not the one built"
grep -q 'Subsystem.*(Windows CUI)' <<<"$(x86_64-w64-mingw32-objdump -p "$replay_exe")" ||
  fail "the zip's pukonbo-replay.exe is not a console program"
grep -q $'\r$' "$tmp/pukonbo-$version/README.txt" || fail "README.txt does not have CRLF line ends"
grep -q 'double-click pukonbo.exe' "$tmp/pukonbo-$version/README.txt" || fail "README.txt is not the one for Windows players"
# The zip's replay tool plays a golden replay under Wine from the unzipped
# folder alone, as a player would run it from a command prompt; and, as the
# game does, from a file whose name is in no ANSI code page.
cp tests/replays/banana_bus.script "$tmp/pukonbo-$version/game.txt"
cp tests/replays/banana_bus.script "$tmp/pukonbo-$version/prüfung-игра.txt"
(
  . tests/xvfb.sh
  . tests/wine_session.sh
  wine_session
  wine_sh=$PWD/tests/wine.sh
  cd "$tmp/pukonbo-$version"
  "$wine_sh" pukonbo-replay.exe game.txt </dev/null >"$tmp/replay.jsonl"
  # Wine hands the command line over in the Unix locale's encoding.
  LC_ALL=C.UTF-8 "$wine_sh" pukonbo-replay.exe prüfung-игра.txt </dev/null >"$tmp/named.jsonl"
) || fail "the zip's pukonbo-replay.exe failed under Wine"
cmp -s "$tmp/replay.jsonl" tests/replays/banana_bus.jsonl ||
  fail "the zip's pukonbo-replay.exe does not play tests/replays/banana_bus.script as expected"
cmp -s "$tmp/named.jsonl" tests/replays/banana_bus.jsonl ||
  fail "the zip's pukonbo-replay.exe does not play the same script named prüfung-игра.txt"
echo "windows: $exe $(stat -c %s "$exe") bytes, imports $(tr '\n' ' ' <<<"$dlls"); $zip $(stat -c %s "$zip") bytes"
t2=$SECONDS

bash tests/windows_test.sh build-windows
echo "windows: build $((t1 - t0)) s, checks $((t2 - t1)) s, tests under Wine $((SECONDS - t2)) s"
