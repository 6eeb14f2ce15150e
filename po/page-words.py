#!/usr/bin/env python3
"""The page's words written in its HTML, for xgettext: every element with a
data-tr attribute gives its text (data-tr) or the attribute it names
(data-tr="aria-label"), as a .pot to join with the sources' messages. Such
an element holds text only; page.js puts the translation in its place.

    page-words.py platform/web/index.html.in OUTPUT.pot
"""

import html.parser
import json
import sys

source, output = sys.argv[1], sys.argv[2]
found = []  # (line, text)


class Words(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = None  # (tag, line, text so far) of a data-tr element's text

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if self.open:
            sys.exit(f"{source}:{self.open[1]}: a data-tr element holds <{tag}>: text only")
        if "data-tr" not in attrs:
            return
        line = self.getpos()[0]
        if attrs["data-tr"]:
            found.append((line, attrs[attrs["data-tr"]]))
        else:
            self.open = [tag, line, ""]

    def handle_data(self, data):
        if self.open:
            self.open[2] += data

    def handle_endtag(self, tag):
        if self.open and tag == self.open[0]:
            found.append((self.open[1], self.open[2]))
            self.open = None


with open(source, encoding="utf-8") as f:
    Words().feed(f.read())
with open(output, "w", encoding="utf-8") as out:
    out.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n')
    for line, text in found:
        text = " ".join(text.split())
        out.write(f"\n#: {source}:{line}\nmsgid {json.dumps(text, ensure_ascii=False)}\nmsgstr \"\"\n")
