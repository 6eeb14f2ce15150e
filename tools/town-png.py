#!/usr/bin/env python3
"""The page's first picture: the field as pukonbo-first-frame prints it (lines of
hexadecimal RGBA, all opaque) made an 8-bit indexed PNG by pypng, written as a
data: address for the page to carry (platform/web/page.cmake puts it in).

    tools/town-png.py OUT node pukonbo-first-frame.js
"""
import base64
import io
import subprocess
import sys

try:
    import png
except ImportError:
    sys.exit("town-png.py: needs pypng (Debian's python3-png: scripts/install-deps.sh web)")


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: town-png.py OUT COMMAND...")
    run = subprocess.run(sys.argv[2:], stdout=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit(f"town-png.py: {' '.join(sys.argv[2:])} failed with status {run.returncode}")
    rows = [bytes.fromhex(line.strip()) for line in run.stdout.splitlines() if line.strip()]
    width = len(rows[0]) // 4 if rows else 0
    if not rows or any(len(r) != 4 * width for r in rows) or any(r[3::4].strip(b"\xff") for r in rows):
        sys.exit("town-png.py: the field is not whole, equal, opaque rows of RGBA")
    # Indexed colour: the pictures are GIFs, so the town has few colours, and
    # a palette halves the file against RGB.
    pixels = [[r[4 * x:4 * x + 3] for x in range(width)] for r in rows]
    palette = sorted({p for row in pixels for p in row})
    if len(palette) > 256:
        sys.exit(f"town-png.py: {len(palette)} colours, more than a palette holds")
    index = {p: i for i, p in enumerate(palette)}
    out = io.BytesIO()
    png.Writer(width, len(rows), palette=[tuple(p) for p in palette], bitdepth=8,
               compression=9).write(out, ([index[p] for p in row] for row in pixels))
    with open(sys.argv[1], "w") as f:
        f.write("data:image/png;base64," + base64.b64encode(out.getvalue()).decode())


if __name__ == "__main__":
    main()
