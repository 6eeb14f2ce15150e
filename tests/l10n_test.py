#!/usr/bin/env python3
"""Our words in Japanese beside English, on the desktop:

- `pukonbo --help` (and pukonbo-replay's) is Japanese under a Japanese LANG (no generated locale
  needed) or LANGUAGE, and keeps within 80 terminal columns counted by East
  Asian width; English where the language is unset, C, or has no catalogue;
- the errors of both programs are Japanese there too;
- the game's own texts do not change: every golden replay gives the same
  state lines (their "SCORE", "GAME OVER") under Japanese as expected;
- every message in the sources has its Japanese in po/ja.po, and every
  paragraph of the manual pages in po/man/ja.po.

    l10n_test.py PUKONBO PUKONBO-REPLAY
"""

import glob
import os
import subprocess
import sys
import tempfile
import unicodedata

GAME, TOOL = sys.argv[1], sys.argv[2]
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
failures = []


def run(args, env, stdin=None):
    clean = {k: v for k, v in os.environ.items()
             if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "DISPLAY", "WAYLAND_DISPLAY")}
    clean.update(env)
    return subprocess.run(args, env=clean, input=stdin, capture_output=True)


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def check(what, ok):
    if not ok:
        failures.append(what)


english_help = run([GAME, "--help"], {}).stdout.decode()
check("--help with no language is English", english_help.startswith("Usage: pukonbo [OPTION]..."))

# (environment, Japanese?)
rows = [
    ({"LANG": "ja_JP.UTF-8"}, True),
    ({"LC_ALL": "ja_JP.UTF-8", "LANG": "en_GB.UTF-8"}, True),
    ({"LC_MESSAGES": "ja_JP.UTF-8"}, True),
    ({"LANGUAGE": "ja", "LANG": "C.UTF-8"}, True),
    ({"LANGUAGE": "de:ja", "LANG": "en_US.UTF-8"}, True),  # no German: the next one
    ({"LANGUAGE": "en:ja", "LANG": "ja_JP.UTF-8"}, False),  # English asked for first
    ({"LC_ALL": "C", "LANG": "ja_JP.UTF-8"}, False),
    ({"LANGUAGE": "ja", "LANG": "C"}, False),  # as gettext: LANGUAGE counts only past C
    ({"LANGUAGE": "ja"}, False),
    ({"LANG": "xx_YY.UTF-8"}, False),
    ({"LANG": "jam_JM.UTF-8"}, False),  # Jamaican, not Japanese
    ({}, False),
]
for env, japanese in rows:
    result = run([GAME, "--help"], env)
    text = result.stdout.decode("utf-8", "replace")
    check(f"{env}: --help exits 0, not {result.returncode}", result.returncode == 0)
    if japanese:
        check(f"{env}: --help is not Japanese:\n{text}", text.startswith("使い方: pukonbo"))
    else:
        check(f"{env}: --help is not the English one", text == english_help)

ja = {"LANG": "ja_JP.UTF-8"}
help_ja = run([GAME, "--help"], ja).stdout.decode()
tool_help_ja = run([TOOL, "--help"], ja).stdout.decode()
check("pukonbo-replay --help is not Japanese", tool_help_ja.startswith("使い方: pukonbo-replay"))
for line in (help_ja + tool_help_ja).split("\n"):
    check(f"--help in Japanese has a line of {columns(line)} columns: {line}", columns(line) <= 80)
check("--help in Japanese keeps the option names",
      all(o in help_ja for o in ("--scale N", "--fullscreen", "--record FILE", "--play FILE",
                                 "--help", "--version", "GAME OVER", "pukonbo(6)")))

# Errors, both programs: (program, args, stdin, status, expected stderr)
with tempfile.TemporaryDirectory() as tmp:
    bad = os.path.join(tmp, "bad.script")
    with open(bad, "w") as f:
        f.write("tick 3\njump 2\n")
    missing = os.path.join(tmp, "missing.script")
    try_help = "詳しくは 'pukonbo --help' を実行してください。\n"
    errors = [
        (GAME, ["--bogus"], None, 2, "pukonbo: '--bogus' というオプションはありません\n" + try_help),
        (GAME, ["--scale", "9"], None, 2,
         "pukonbo: --scale には 1 から 8 の整数を指定してください ('9' は使えません)\n" + try_help),
        (GAME, ["--play", bad], None, 2, f"pukonbo: {bad}: 2 行目: 'jump' というコマンドはありません\n"),
        (GAME, ["--play", bad, "--speed", "3"], None, 2,
         "pukonbo: --speed には 1/4、1/2、1、2、4、8 のどれかを指定してください ('3' は使えません)\n" + try_help),
        (GAME, [], None, 1, "pukonbo: ウィンドウを開けません: ディスプレイがありません "
                            "(DISPLAY も WAYLAND_DISPLAY も設定されていません)\n"),
        (TOOL, [], b"seed 99999999999\n", 2,
         "1 行目: seed の値 99999999999 が範囲 0..4294967295 の外にあります\n"),
        (TOOL, [missing], None, 2, "pukonbo-replay: {} を読めません: ".format(missing)),
        (TOOL, ["a", "b"], None, 2, "使い方: pukonbo-replay [SCRIPT | LINK]、pukonbo-replay "
                                    "--link [SCRIPT] (詳しくは pukonbo-replay --help)\n"),
        (TOOL, ["#r=!!"], None, 2,
         "pukonbo-replay: 正しくないリプレイのリンクです: #r= の後が base64url ではありません\n"),
        (TOOL, [], b"\0tick\n", 2, "pukonbo-replay: リプレイではありません: バイナリデータを含んでいます\n"),
    ]
    for program, args, stdin, status, expected in errors:
        result = run([program] + args, ja, stdin)
        err = result.stderr.decode("utf-8", "replace")
        check(f"{os.path.basename(program)} {args}: status {result.returncode}, not {status}",
              result.returncode == status)
        check(f"{os.path.basename(program)} {args}: stderr\n  {err!r}\nnot\n  {expected!r}",
              err.startswith(expected) if expected.endswith(": ") else err == expected)

# The game's own texts: the golden state lines, word for word, in Japanese.
scripts = sorted(glob.glob(os.path.join(HERE, "replays", "*.script")))
check("no golden replay found", len(scripts) > 0)
for script in scripts:
    with open(script, "rb") as f:
        result = run([TOOL], ja, f.read())
    with open(script[:-len(".script")] + ".jsonl", "rb") as f:
        expected = f.read()
    check(f"{os.path.basename(script)}: the state lines differ under Japanese",
          result.stdout.replace(b"\r\n", b"\n") == expected)

# Every message of the sources (the page's HTML too) is in po/ja.po,
# translated and not fuzzy.
with tempfile.TemporaryDirectory() as tmp:
    pot = os.path.join(tmp, "now.pot")
    html = os.path.join(tmp, "page-words.pot")
    subprocess.run([sys.executable, "po/page-words.py", "platform/web/index.html.in", html],
                   cwd=ROOT, check=True)
    subprocess.run(["xgettext", "--from-code=UTF-8", "--keyword=Tr:1",
                    "--keyword=N_", "--files-from=po/POTFILES", html, "-o", pot], cwd=ROOT, check=True)
    merged = os.path.join(tmp, "ja.po")
    subprocess.run(["msgmerge", "--quiet", "--no-fuzzy-matching", "-o", merged,
                    os.path.join(ROOT, "po", "ja.po"), pot], check=True)
    stats = subprocess.run(["msgfmt", "--statistics", "-o", "/dev/null", merged],
                           capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"))
    check(f"po/ja.po lacks messages of the sources ({stats.stderr.strip()}): "
          "build the target pot and translate them", "untranslated" not in stats.stderr
          and "fuzzy" not in stats.stderr)

# Every paragraph of the manual pages is in po/man/ja.po, translated and not fuzzy.
with tempfile.TemporaryDirectory() as tmp:
    merged = os.path.join(tmp, "ja.po")
    with open(os.path.join(ROOT, "po", "man", "ja.po"), "rb") as f, open(merged, "wb") as g:
        g.write(f.read())
    subprocess.run(["po4a-updatepo", "-f", "man", "-M", "UTF-8",
                    "-m", os.path.join(ROOT, "packaging", "pukonbo.6"),
                    "-m", os.path.join(ROOT, "packaging", "pukonbo-replay.6"),
                    "--msgmerge-opt=--no-fuzzy-matching", "-p", merged],
                   check=True, capture_output=True)
    stats = subprocess.run(["msgfmt", "--statistics", "-o", "/dev/null", merged],
                           capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"))
    check(f"po/man/ja.po lacks paragraphs of the manual pages ({stats.stderr.strip()}): "
          "build the target pot and translate them", "untranslated" not in stats.stderr
          and "fuzzy" not in stats.stderr)

for f in failures:
    print("l10n:", f, file=sys.stderr)
print(f"l10n: {len(rows)} language settings, {len(errors)} errors, {len(scripts)} replays",
      "checked" if not failures else "checked, with failures")
sys.exit(1 if failures else 0)
