#!/usr/bin/env python3
"""The pseudo-language of the layout test: every message of po/pukonbo.pot
half as long again and accented ("Play again" -> "[Ƥĺàý àĝàîñ ~~~~~]"), as
the page's table ({"English": "pseudo", ...}). Its "%s" and "%2$s" and
anything in <...> stay as they are, so the page fills them in as it does
for a real language. Never offered to players: tests/web/ asks for it.

    pseudo.py po/pukonbo.pot OUTPUT.json
"""

import json
import re
import sys

source, output = sys.argv[1], sys.argv[2]
ACCENTED = dict(zip("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
                    "àƀçđéƒĝĥîĵķĺɱñöƥʠŕšţûʋŵẋýžÀƁÇĐÉƑĜĤÎĴĶĹṀÑÖƤɊŔŠŢÛƲŴẊÝŽ"))
KEEP = re.compile(r"%(?:\d+\$)?s|<[^>]*>|\n")


def unquote(line):
    return json.loads(line[line.index('"'):])


def pseudo(text):
    parts, at = [], 0
    for m in KEEP.finditer(text):
        parts.append("".join(ACCENTED.get(c, c) for c in text[at:m.start()]))
        parts.append(m.group())
        at = m.end()
    parts.append("".join(ACCENTED.get(c, c) for c in text[at:]))
    # Half as long again, brackets included: a clipped end shows.
    pad = max(1, (len(text) + 1) // 2 - 2)
    return "[" + "".join(parts) + " " + "~" * pad + "]"


messages, current, field = [], None, None
with open(source, encoding="utf-8") as f:
    for line in f:
        if line.startswith("msgid "):
            current, field = unquote(line), "id"
        elif line.startswith("msgstr"):
            if current:
                messages.append(current)
            field = None
        elif line.startswith('"') and field == "id":
            current += unquote(line)
with open(output, "w", encoding="utf-8") as out:
    json.dump({m: pseudo(m) for m in messages}, out, ensure_ascii=False, indent=0)
    out.write("\n")
