#!/usr/bin/env bash
# Japanese on Windows, under Wine: pukonbo-replay.exe words its errors in
# Japanese when the variables say so, and from the user's interface language
# when none is set (as on Windows itself); English otherwise.
#   l10n_windows_test.sh WINE_SH PUKONBO-REPLAY.EXE
set -euo pipefail
wine_sh=$1 tool=$2
fail() { echo "l10n_windows: $*" >&2; exit 1; }
ja="1 行目: 'jump' というコマンドはありません"
en="line 1: unknown command 'jump'"
exe="Z:${tool//\//\\}"
# Wine takes the interface language from the Unix LANG it starts with; cmd
# then clears the variables, so the program sees only the interface language.
clear_vars="set LANGUAGE=&&set LC_ALL=&&set LC_MESSAGES=&&set LANG=&&"

# (Unix environment, command, expected line)
check() {
  local env=$1 want=$2 got
  shift 2
  got=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG $env "$wine_sh" "$@" <<<"jump" 2>&1 >/dev/null |
          tr -d '\r') && fail "$env $*: a bad script was accepted"
  [ "$got" = "$want" ] || fail "$env $*: said '$got', not '$want'"
}
check "LANG=ja_JP.UTF-8" "$ja" "$tool"
check "LANG=en_US.UTF-8 LANGUAGE=ja" "$ja" "$tool"
check "LANG=C.UTF-8" "$en" "$tool"
check "LANG=ja_JP.UTF-8" "$ja" cmd /c "$clear_vars$exe"
check "LANG=en_US.UTF-8" "$en" cmd /c "$clear_vars$exe"
echo "l10n_windows: the variables and the interface language choose as they should"
