#!/usr/bin/env bash
# Installs the Debian packages that are missing, for playing or for testing:
#   scripts/install-deps.sh play|web|windows|server|test
# The lists are scripts/packages/*.txt: build.txt for playing, build.txt and
# web.txt for the page, build.txt and windows.txt for the Windows build,
# build.txt and server.txt for the score server, all
# of them for testing.
set -euo pipefail
cd "$(dirname "$0")/packages"
case "${1:-}" in
  play) lists=(build.txt) ;;
  web) lists=(build.txt web.txt) ;;
  windows) lists=(build.txt windows.txt) ;;
  server) lists=(build.txt server.txt) ;;
  test) lists=(*.txt) ;;
  *) echo "usage: $0 play|web|windows|server|test" >&2; exit 2 ;;
esac
mapfile -t wanted < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
