#!/usr/bin/env python3
"""The page's first picture: the field as pukonbo-first-frame prints it (lines of
hexadecimal RGBA, all opaque) made an 8-bit indexed PNG, written as a data: address
for the page to carry (platform/web/page.cmake puts it in).

    tools/town-png.py OUT node pukonbo-first-frame.js
"""
import base64
import struct
import subprocess
import sys
import zlib


def chunk(kind, body):
    body = kind + body
    return struct.pack(">I", len(body) - 4) + body + struct.pack(">I", zlib.crc32(body))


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
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        raw += bytes(index[p] for p in row)
    header = struct.pack(">IIBBBBB", width, len(rows), 8, 3, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", b"".join(palette)) +
           chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
    with open(sys.argv[1], "w") as out:
        out.write("data:image/png;base64," + base64.b64encode(png).decode())


if __name__ == "__main__":
    main()
