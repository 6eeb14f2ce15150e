#!/usr/bin/env python3
"""The page's catalogue of each language (PAGE/LANG.json, made by
cmake/i18n.cmake's pukonbo_page_catalogue) holds exactly the translated
messages of po/LANG.po: compared with what Python's gettext reads from the
catalogue msgfmt compiles, the newlines of --help among them.

    page_catalogue_test.py PO_DIR PAGE_DIR LANG...
"""

import gettext
import json
import os
import subprocess
import sys
import tempfile

po_dir, page_dir, languages = sys.argv[1], sys.argv[2], sys.argv[3:]
failures = []
for language in languages:
    with tempfile.TemporaryDirectory() as tmp:
        mo = os.path.join(tmp, "x.mo")
        subprocess.run(["msgfmt", "-o", mo, os.path.join(po_dir, language + ".po")], check=True)
        with open(mo, "rb") as f:
            expected = {k: v for k, v in gettext.GNUTranslations(f)._catalog.items() if k != ""}
    with open(os.path.join(page_dir, language + ".json"), encoding="utf-8") as f:
        table = json.load(f)
    if not expected:
        failures.append(f"{language}: po/{language}.po has no translation to compare")
    for english, translated in expected.items():
        if table.get(english) != translated:
            failures.append(f"{language}: {english!r} is {table.get(english)!r}, not {translated!r}")
    for english in table.keys() - expected.keys():
        failures.append(f"{language}: {english!r} is in the page's table but has no translation")
    if "\n" not in "".join(table.values()):
        failures.append(f"{language}: no message with a newline came through")
for f in failures:
    print("page_catalogues:", f, file=sys.stderr)
print(f"page_catalogues: {', '.join(languages)} checked")
sys.exit(1 if failures else 0)
