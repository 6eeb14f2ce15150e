#!/usr/bin/env python3
"""Copies one of the page's own scripts or its style sheet into the site
without its comments and indentation: the page is read by browsers, and its
first load should carry only what they need. The sources keep the comments.

    lean-web.py IN OUT

A style sheet loses its /* */ comments; a script loses its whole-line //
comments. Both lose each line's indentation and blank lines. Nothing inside a
line changes, so no string or expression can be touched (the page's scripts
have no template literals or multi-line strings, checked below).
"""
import re
import sys


def lean(text, css):
    if css:
        text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    elif "`" in text:
        sys.exit("lean-web.py: a template literal may span lines; copy this file as it is")
    lines = []
    for line in text.splitlines():
        line = line.strip()
        if not line or (not css and line.startswith("//")):
            continue
        lines.append(line)
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: lean-web.py IN OUT")
    source, out = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(lean(text, source.endswith(".css")))


if __name__ == "__main__":
    main()
