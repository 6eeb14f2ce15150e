#!/usr/bin/env python3
"""Copies the page's style sheet into the site without its comments and
indentation: the page is read by browsers, and its first load should carry
only what they need. The source keeps the comments. (The scripts are
minified by terser.)

    lean-web.py IN OUT

The sheet loses its /* */ comments, each line's indentation and its blank
lines. Nothing inside a line changes, so no value can be touched.
"""
import re
import sys


def lean(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    lines = [line.strip() for line in text.splitlines()]
    return "\n".join(line for line in lines if line) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: lean-web.py IN OUT")
    source, out = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(lean(text))


if __name__ == "__main__":
    main()
