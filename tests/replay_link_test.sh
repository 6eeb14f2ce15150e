#!/usr/bin/env bash
# pukonbo-replay's links: --link FILE prints a link that plays to the same
# lines as the file, a link in place of a file plays, and a bad one or a
# file that is no replay is refused in one line with status 2.
#   replay_link_test.sh PUKONBO_REPLAY REPLAYS_DIR
set -uo pipefail
REPLAY=$1
DIR=$2
fail() { echo "FAIL: $*"; exit 1; }

for script in "$DIR"/*.script; do
  [ -e "${script%.script}.status" ] && continue
  link=$("$REPLAY" --link "$script") || fail "--link $script: status $?"
  case $link in "#r="*) ;; *) fail "--link $script printed $link" ;; esac
  diff <("$REPLAY" "$script") <("$REPLAY" "https://pukonbo.example/$link&t=0") >/dev/null ||
    fail "the link of $script plays otherwise than the file"
done
# From standard input too.
[ "$("$REPLAY" --link <"$DIR/start.script")" = "$("$REPLAY" --link "$DIR/start.script")" ] ||
  fail "--link reads standard input otherwise than the file"

check() {  # EXPECTED-ERROR ARGS...: status 2 and exactly that line on stderr
  local expected=$1 err status
  shift
  err=$("$REPLAY" "$@" 2>&1 >/dev/null)
  status=$?
  [ "$status" = 2 ] || fail "$*: status $status, not 2"
  [ "$err" = "$expected" ] || fail "$*: said '$err', not '$expected'"
}
check "pukonbo-replay: bad replay link: it is not base64url after #r=" '#r=ab$c'
check "pukonbo-replay: bad replay link: it is cut short" '#r=K05NTVEw50rJL89TMDbnKslMzl'
check "pukonbo-replay: bad replay link: its data is not DEFLATE" '#r=_w'
check "pukonbo-replay: bad replay link: &t= takes a tick, not 'x'" '#r=AQUA-v90aWNrCg&t=x'
check "pukonbo-replay: $DIR/bad_command.script: line 6: key code 'Left' is not a whole number" \
  --link "$DIR/bad_command.script"
echo "replay links: ok"
