#!/usr/bin/env bash
# The desktop install and the Debian package: the menu entry and the metadata
# validate, the icons are the window icon, an install into a scratch prefix
# holds exactly the expected files, the package carries the same files, the
# programs in /usr/games, and depends on the SDL2 libraries, the manual pages
# render (the game's with its keys), the copyright file holds both licences
# and the changelog is NEWS in Debian's form; and pukonbo-server's package,
# with the page it serves (built here by scripts/web.sh build, which 60-web
# then finds done), both clean for lintian.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
app=io.github.pukonbo.Pukonbo
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "40-package: $*" >&2; exit 1; }
# The server's package holds the built page, given to the build for this
# stage only: a build left pointing at build-web/ would refuse to configure
# once that folder is gone.
scripts/web.sh build >/dev/null
trap 'rm -rf "$tmp"; cmake -S . -B "$build" -DPUKONBO_PACKAGE_SITE= >/dev/null' EXIT
cmake -S . -B "$build" -DPUKONBO_PACKAGE_SITE="$PWD/build-web" >/dev/null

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
bin/pukonbo-replay
share/applications/$app.desktop
share/doc/pukonbo/changelog.gz
share/doc/pukonbo/copyright
share/icons/hicolor/128x128/apps/pukonbo.png
share/icons/hicolor/256x256/apps/pukonbo.png
share/icons/hicolor/32x32/apps/pukonbo.png
share/icons/hicolor/64x64/apps/pukonbo.png
share/locale/ja/LC_MESSAGES/pukonbo.mo
share/man/ja/man6/pukonbo-replay.6.gz
share/man/ja/man6/pukonbo.6.gz
share/man/man6/pukonbo-replay.6.gz
share/man/man6/pukonbo.6.gz
share/metainfo/$app.metainfo.xml"
cmake --install "$build" --prefix "$tmp/prefix" --component game >/dev/null
installed=$(cd "$tmp/prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$(LC_ALL=C sort <<<"$expected")" ] ||
  { diff <(LC_ALL=C sort <<<"$expected") <(echo "$installed") >&2 || true; fail "installed files differ (< expected, > installed)"; }
[ -x "$tmp/prefix/bin/pukonbo" ] && [ -x "$tmp/prefix/bin/pukonbo-replay" ] ||
  fail "bin/pukonbo or bin/pukonbo-replay is not executable"
desktop-file-validate "$tmp/prefix/share/applications/$app.desktop" || fail "the installed menu entry does not validate"
appstreamcli validate --no-net "$tmp/prefix/share/metainfo/$app.metainfo.xml" >"$tmp/as.log" 2>&1 ||
  { cat "$tmp/as.log" >&2; fail "the installed metainfo does not validate"; }

# --- Japanese beside English: the installed menu entry and metainfo carry it
# (from po/ja.po by msgfmt), and the catalogue is gettext's.
check_ja() {  # DESKTOP METAINFO WHERE
  for key in Name Comment Keywords; do
    grep -qE "^$key\[ja\]=.*[^ -~]" "$1" || fail "$3: the menu entry has no $key[ja] in Japanese"
    grep -qE "^$key=[ -~]+$" "$1" || fail "$3: the menu entry lost its English $key"
  done
  for tag in name summary p; do
    grep -qE "<$tag xml:lang=\"ja\">[^<]*[^ -~<]" "$2" || fail "$3: the metainfo has no Japanese <$tag>"
  done
}
check_ja "$tmp/prefix/share/applications/$app.desktop" "$tmp/prefix/share/metainfo/$app.metainfo.xml" installed
msgunfmt "$tmp/prefix/share/locale/ja/LC_MESSAGES/pukonbo.mo" >"$tmp/mo.po" &&
  grep -qF 'msgid "cannot open a window: %s"' "$tmp/mo.po" ||
  fail "the installed pukonbo.mo is not the programs' catalogue"

# --- The manual pages render without warnings, within 80 columns (the
# Japanese ones too, a Japanese letter counting two); the game's names the
# keys, the replay tool's its commands.
for page in pukonbo pukonbo-replay; do
  gz=$tmp/prefix/share/man/man6/$page.6.gz
  zcat "$gz" | cmp -s - packaging/$page.6 ||
    fail "the installed $page.6.gz is not packaging/$page.6 (configure $build again)"
  MANWIDTH=80 man --warnings -l "$gz" >"$tmp/$page.txt" 2>"$tmp/man.err" || fail "man cannot render $page.6"
  [ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; fail "$page.6 renders with warnings"; }
  awk 'length > 80 { exit 1 }' "$tmp/$page.txt" || fail "the rendered $page.6 is wider than 80 columns"
  gz=$tmp/prefix/share/man/ja/man6/$page.6.gz
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$gz" >"$tmp/$page.ja.txt" 2>"$tmp/man.err" ||
    fail "man cannot render the Japanese $page.6"
  [ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; fail "the Japanese $page.6 renders with warnings"; }
  python3 -c '
import sys, unicodedata
text = open(sys.argv[1], encoding="utf-8").read()
sys.exit(any(sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in l) > 80
             for l in text.split("\n")))' "$tmp/$page.ja.txt" ||
    fail "the rendered Japanese $page.6 is wider than 80 columns"
  grep -qF '名前' "$tmp/$page.ja.txt" || fail "the rendered Japanese $page.6 is not Japanese"
done
for want in 'PUKONBO(6)' 'KEYS' 'Left, Right, Up, Down' 'pukonbo-replay(6)'; do
  grep -qF -- "$want" "$tmp/pukonbo.txt" || fail "the rendered pukonbo.6 lacks '$want'"
done
grep -qE '^ +Z +Drop the banana' "$tmp/pukonbo.txt" || fail "the rendered manual page does not give the Z key"
for want in 'PUKONBO-REPLAY(6)' 'pukonbo-replay [SCRIPT | LINK]' 'pukonbo-replay --link [SCRIPT]' 'draws R' 'seed N' 'down CODE' 'tick [N]' 'trace on|off'; do
  grep -qF -- "$want" "$tmp/pukonbo-replay.txt" || fail "the rendered pukonbo-replay.6 lacks '$want'"
done

# --- copyright: Debian's machine-readable form, with the game's licence and
# the font's as LICENSE and fonts/DejaVu-LICENSE give them.
python3 - "$tmp/prefix/share/doc/pukonbo/copyright" LICENSE fonts/DejaVu-LICENSE <<'EOF' || exit 1
import re, sys
copyright, game, font = (open(f).read() for f in sys.argv[1:])
def fail(line):
    print("40-package: copyright: " + line, file=sys.stderr)
    sys.exit(1)
def fields(paragraph):  # {name: value}, continuation lines joined by newlines
    out, name = {}, None
    for line in paragraph.split("\n"):
        if line.startswith(" "):
            out[name] += "\n" + ("" if line == " ." else line[1:])
        else:
            name, _, value = line.partition(":")
            out[name] = value.strip()
    return out
head, *rest = map(fields, copyright.strip("\n").split("\n\n"))
if head.get("Format") != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/":
    fail("the first paragraph has no Format of copyright-format 1.0")
files = {p["Files"]: p["License"] for p in rest if "Files" in p}
texts = {p["License"].split("\n")[0]: p["License"].split("\n", 1)[1] for p in rest if "Files" not in p}
if files != {"*": "Expat", "fonts/DejaVuSans-Bold.ttf": "bitstream-vera",
             "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc": "OFL-1.1"}:
    fail(f"the files' licences are {files}, not Expat for all but the fonts' bitstream-vera and OFL-1.1")
if "SIL OPEN FONT LICENSE Version 1.1" not in texts.get("OFL-1.1", ""):
    fail("the OFL-1.1 text is not the SIL Open Font License 1.1")
mit = game[game.index("Permission"):game.index("The pictures in")].strip()
if texts.get("Expat", "").strip() != mit:
    fail("the Expat text is not LICENSE's")
vera = re.search(r"^License: bitstream-vera\n((?: .*\n)+)", font, re.M).group(1)
vera = "\n".join("" if l == " ." else l[1:] for l in vera.rstrip("\n").split("\n"))
if texts.get("bitstream-vera", "").strip() != vera.strip():
    fail("the bitstream-vera text is not fonts/DejaVu-LICENSE's")
EOF

# --- changelog.gz: NEWS as a Debian changelog that dpkg reads, an entry for
# each of NEWS's, the newest with NEWS's version, date and text.
zcat "$tmp/prefix/share/doc/pukonbo/changelog.gz" >"$tmp/changelog" || fail "changelog.gz is not gzip"
newest=$(sed -n -E 's/^Pukonbo ([^ ]+) \(([0-9-]+)\)$/\1 \2/p' NEWS | head -1)
[ "$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)" = "${newest% *}" ] ||
  fail "changelog.gz's newest entry is not version ${newest% *}, NEWS's"
[ "$(dpkg-parsechangelog -l "$tmp/changelog" -S Date)" = "$(date -u -R -d "${newest#* }")" ] ||
  fail "changelog.gz's newest entry is not dated ${newest#* }, as NEWS's"
[ "$(grep -c '^pukonbo (' "$tmp/changelog")" = "$(grep -cE '^Pukonbo [^ ]+ \(' NEWS)" ] ||
  fail "changelog.gz does not have one entry for each of NEWS's"
grep -qxF -- "$(grep -m1 '^  - ' NEWS)" "$tmp/changelog" || fail "changelog.gz lacks NEWS's text"

# --- The Debian package: same files under /usr, games section, SDL2 dependencies.
# Made under umask 077, its folders and files must still be open to all.
(umask 077 && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg") >"$tmp/cpack.log" 2>&1 ||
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
for page in pukonbo pukonbo-replay; do
  grep -q "\"Pukonbo $version\"" packaging/$page.6 || fail "$page.6 does not name version $version"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libc6; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = libdecor-0-plugin-1-cairo ] ||
  fail "the package does not recommend libdecor's plug-in, the window frame on Wayland"
modes=$(dpkg-deb -c "$deb" | awk '{ print $1, $6 }' |
  grep -vE '^(drwxr-xr-x \./usr/(.*/)?|-rwxr-xr-x \./usr/games/pukonbo(-replay)?|-rw-r--r-- \./usr/share/.*[^/])$' || true)
[ -z "$modes" ] || { echo "$modes" >&2; fail "the package has folders that are not 0755, programs not 0755 or other files not 0644"; }
# The same files, the programs in /usr/games where Debian keeps its games'.
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | LC_ALL=C sort)
in_deb=$(sed 's|^bin/|games/|' <<<"$expected" | LC_ALL=C sort)
[ "$packaged" = "$in_deb" ] ||
  { diff <(echo "$in_deb") <(echo "$packaged") >&2 || true; fail "packaged files differ (< expected, > packaged)"; }
mkdir "$tmp/deb" && dpkg-deb -x "$deb" "$tmp/deb"
check_ja "$tmp/deb/usr/share/applications/$app.desktop" "$tmp/deb/usr/share/metainfo/$app.metainfo.xml" "the package"

echo "package $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"

# --- pukonbo-server, its own package (the test's packages include the
# server's libraries, so the build has it): the program in /usr/games, its
# unit where systemd looks, its manual page, the page where --site defaults;
# its libraries.
[ -x "$build/server/pukonbo-server" ] ||
  fail "$build has no pukonbo-server (scripts/install-deps.sh server, then configure $build again)"
servers=("$tmp"/pkg/pukonbo-server_*.deb)
[ ${#servers[@]} -eq 1 ] && [ -f "${servers[0]}" ] || fail "cpack made no single pukonbo-server_*.deb"
server=${servers[0]}
[ "$(dpkg-deb -f "$server" Package)" = pukonbo-server ] || fail "the server package is not named pukonbo-server"
files=$(dpkg-deb -c "$server" | awk '$1 !~ /^d/ {print $6}')
for want in ./usr/games/pukonbo-server ./lib/systemd/system/pukonbo-server.service \
    ./usr/share/man/man8/pukonbo-server.8.gz ./usr/share/pukonbo/web/index.html ./usr/share/pukonbo/web/scores.js \
    ./usr/share/pukonbo/web/pukonbo.wasm ./usr/share/doc/pukonbo-server/copyright; do
  grep -qxF -- "$want" <<<"$files" || fail "the server package lacks $want"
done
sdepends=$(dpkg-deb -f "$server" Depends)
for lib in libsodium23 libsqlite3-0 libpq5 libcpp-httplib0.11 libc6; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$sdepends" || fail "the server package's Depends lacks $lib: $sdepends"
done
lintian --display-info --pedantic --fail-on error,warning "$deb" "$server" >"$tmp/lintian.log" 2>&1 ||
  { cat "$tmp/lintian.log" >&2; fail "lintian finds errors or warnings in the packages"; }
echo "package $(basename "$server"), $(stat -c %s "$server") bytes; Depends: $sdepends"
