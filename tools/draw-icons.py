#!/usr/bin/env python3
"""Draw the desktop icons: the 32 x 32 window icon and its whole-factor enlargements as PNGs.

Reads the same text map and palette as the window icon (pictures/src/icon.txt, palette.txt) and
writes packaging/icons/pukonbo-N.png for N = 32, 64, 128, 256. Each enlargement repeats every
pixel N/32 times in both directions, so the pixel art stays crisp in menus and docks.

It also writes the Windows icon, packaging/icons/pukonbo.ico, with every size Windows asks for
at 100 % to 200 %: 16, 20, 24, 32, 48, 64, 128 and 256. The sizes below 32 are drawn here by
hand (a scaled-down face loses its eyes), 48 doubles every other line of the 32 one, choosing
the flat areas and never an outline, so that it stays crisp too. Sizes up to 64 are bitmaps,
which every part of Windows reads; the larger ones are the PNGs. The background grey is
transparent, as it is in the window icon.

Output is byte-for-byte the same on every run; scripts/test.d/40-package.sh checks the PNGs
against pictures/icon.gif, and scripts/test.d/60-windows.sh the .ico against the PNGs and
against a fresh run of this script (--check).

With --web DIR it writes the page's install icons instead (run by the page's build): icon-192.png
and icon-512.png (6x and 16x, background transparent), and icon-maskable-512.png, the icon at 10x
on its own grey, filling the square, so that a launcher may cut it to any shape: every drawn pixel
lies inside the middle circle of 40% radius that such a launcher always keeps.

Usage: python3 tools/draw-icons.py [--check | --web DIR]
"""

import os
import struct
import sys
import zlib

SIZE = 32
SCALES = (1, 2, 4, 8)
ICO_SIZES = (16, 20, 24, 32, 48, 64, 128, 256)

# The small sizes, drawn for their size: the left half of each row, mirrored
# (the face is symmetric). Same characters as icon.txt.
SMALL = {
    16: """
........
.....KKK
...KKrrr
..KrrrrW
.KrrrrrW
.KRRRRRR
..KKKKKK
..KnssSS
KsKsKKss
KSKsKWss
KsKsKKss
.KKsssss
..Kpppss
..KssssK
...KKsss
.....KKK
""",
    20: """
..........
.......KKK
.....KKrrr
....KrrrrW
...KrrrrWW
..KrrrrrrW
.KRRRRRRRR
..KKKKKKKK
..KnnsssSS
.KKnssssss
KsKsKKKsss
KSKsKWKsss
KsKsKKKsss
.KKsssssss
..KspppsKs
..KssssssK
...KKsssss
.....KKKKK
..........
..........
""",
    24: """
............
.......KKKKK
.....KKrrrrr
....KrrrrrrW
...KrrrrrrWW
..KrrrrrrrWW
..KrrrrrrrrW
..Krrrrrrrrr
.KRRRRRRRRRR
..KKKKKKKKKK
..KnnssssSSS
.KKnssssssss
KsKssKKKssss
KSKssKWKssss
KsKssKKKssss
.KKsssssssss
..Ksppppssss
..KsssssKsss
...KsssssKKK
....KKssssSS
......KKKKKK
............
............
............
""",
}

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "pictures", "src")
OUT = os.path.join(ROOT, "packaging", "icons")


def fail(message):
    sys.exit(f"draw-icons: {message}")


def read_palette(path):
    """Return {char: RGBA bytes}; the first entry, the background, is fully transparent."""
    colours = {}
    with open(path, encoding="ascii") as f:
        for num, line in enumerate(f.read().splitlines(), 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            parts = line.split(None, 2)
            if len(parts) < 2 or len(parts[0]) != 1 or len(parts[1]) != 6:
                fail(f"{path}:{num}: expected 'CHAR RRGGBB', got {line!r}")
            alpha = b"\0" if not colours else b"\xff"
            colours[parts[0]] = bytes.fromhex(parts[1]) + alpha
    return colours


def read_icon(path, colours):
    with open(path, encoding="ascii") as f:
        rows = f.read().splitlines()
    if len(rows) != SIZE or any(len(row) != SIZE for row in rows):
        fail(f"{path}: expected {SIZE} rows of {SIZE} characters")
    for y, row in enumerate(rows, 1):
        for x, c in enumerate(row, 1):
            if c not in colours:
                fail(f"{path}:{y}:{x}: character {c!r} is not in the palette")
    return [[colours[c] for c in row] for row in rows]


def read_small(size, colours):
    rows = [half + half[::-1] for half in SMALL[size].strip("\n").split("\n")]
    if len(rows) != size or any(len(row) != size for row in rows):
        fail(f"the {size} px icon is not {size} rows of {size} characters")
    for row in rows:
        for c in row:
            if c not in colours:
                fail(f"the {size} px icon uses {c!r}, which is not in the palette")
    return [[colours[c] for c in row] for row in rows]


def one_and_a_half(pixels):
    """The 32 px icon at 48 px: 16 of its rows and 16 of its columns doubled.

    Doubled are the lines most like a neighbour (flat areas, never an
    outline or an eye), spread out, the columns in mirrored pairs; of the
    empty rows, one above and one below, keeping the margins in proportion.
    """
    def unlike(lines, i):
        return min(sum(a != b for a, b in zip(lines[i], lines[j]))
                   for j in (i - 1, i + 1) if 0 <= j < len(lines))

    def pick(lines, count, allowed):
        chosen = []
        for _ in range(count):
            best = min((i for i in allowed if i not in chosen),
                       key=lambda i: (unlike(lines, i), -min([abs(i - c) for c in chosen] or [SIZE]), i))
            chosen.append(best)
        return set(chosen)

    filled = [y for y, row in enumerate(pixels) if any(p[3] for p in row)]
    top, bottom = filled[0], filled[-1]
    rows = pick(pixels, 14, range(top, bottom + 1)) | {top - 1, bottom + 2}
    columns = [[row[x] for row in pixels] for x in range(SIZE)]
    half = pick(columns[:SIZE // 2], 8, range(SIZE // 2))
    doubled = half | {SIZE - 1 - x for x in half}
    out = []
    for y, row in enumerate(pixels):
        line = [p for x, p in enumerate(row) for _ in range(2 if x in doubled else 1)]
        out += [line] * (2 if y in rows else 1)
    return out


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(pixels, scale):
    """An 8-bit RGBA PNG, every source pixel repeated scale times across and down."""
    side = len(pixels) * scale
    raw = bytearray()
    for row in pixels:
        line = b"\0" + b"".join(rgba * scale for rgba in row)  # filter type 0 per scanline
        raw += line * scale
    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def dib(pixels, scale):
    """A 32-bit bitmap as an icon holds it: BGRA rows bottom-up, then the 1-bit AND mask."""
    side = len(pixels) * scale
    rows = [b"".join(rgba * scale for rgba in row) for row in pixels for _ in range(scale)]
    colour = b"".join(bytes((row[i + 2], row[i + 1], row[i], row[i + 3]))
                      for row in reversed(rows) for i in range(0, len(row), 4))
    mask = bytearray()
    stride = (side + 31) // 32 * 4
    for row in reversed(rows):
        bits = bytearray(stride)
        for x in range(side):
            if row[4 * x + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 32, 0, len(colour) + len(mask),
                         0, 0, 0, 0)
    return header + colour + bytes(mask)


def ico(images):
    """A Windows .ico of (side, data) images: a directory, then the images."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for side, data in images:
        out += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def maskable(pixels, scale, side, fill):
    """The icon at scale, centred on a side x side square of fill, shown where it was clear."""
    offset = (side - SIZE * scale) // 2
    # Every drawn pixel's far corner inside the circle a launcher keeps (radius 40% of the side).
    centre, radius = side / 2, 0.4 * side
    for y, row in enumerate(pixels):
        for x, rgba in enumerate(row):
            corners = ((offset + (x + dx) * scale - centre) ** 2 +
                       (offset + (y + dy) * scale - centre) ** 2 for dx in (0, 1) for dy in (0, 1))
            if rgba[3] and max(corners) > radius ** 2:
                fail(f"pixel {x},{y} of the icon falls outside the maskable safe circle "
                     f"at {scale}x")
    grid = [[fill] * side for _ in range(side)]
    for y, row in enumerate(pixels):
        for x, rgba in enumerate(row):
            for gy in range(offset + y * scale, offset + (y + 1) * scale):
                left = offset + x * scale
                grid[gy][left:left + scale] = [rgba if rgba[3] else fill] * scale
    return png(grid, 1)


def web(out, colours, pixels):
    os.makedirs(out, exist_ok=True)
    fill = colours["."][:3] + b"\xff"
    for name, data in (("icon-192.png", png(pixels, 6)), ("icon-512.png", png(pixels, 16)),
                       ("icon-maskable-512.png", maskable(pixels, 10, 512, fill))):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


def main(argv):
    if argv not in ([], ["--check"]) and (len(argv) != 2 or argv[0] != "--web"):
        fail("usage: draw-icons.py [--check | --web DIR]")
    try:
        colours = read_palette(os.path.join(SRC, "palette.txt"))
        pixels = read_icon(os.path.join(SRC, "icon.txt"), colours)
    except (OSError, UnicodeDecodeError) as e:
        fail(str(e))
    if argv and argv[0] == "--web":
        try:
            web(argv[1], colours, pixels)
        except OSError as e:
            fail(str(e))
        return
    files = {f"pukonbo-{SIZE * scale}.png": png(pixels, scale) for scale in SCALES}
    drawn = {size: read_small(size, colours) for size in SMALL}
    drawn[SIZE] = pixels
    drawn[48] = one_and_a_half(pixels)
    images = []
    for side in ICO_SIZES:
        if side in drawn:
            images.append((side, dib(drawn[side], 1)))
        elif side == 2 * SIZE:
            images.append((side, dib(pixels, 2)))
        else:
            images.append((side, files[f"pukonbo-{side}.png"]))
    files["pukonbo.ico"] = ico(images)
    if argv:
        stale = []
        for name, data in files.items():
            try:
                with open(os.path.join(OUT, name), "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(name)
        if stale:
            fail(f"not as drawn, run tools/draw-icons.py: {', '.join(stale)}")
        return
    os.makedirs(OUT, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    print(f"wrote {len(SCALES)} icons and pukonbo.ico ({len(ICO_SIZES)} sizes) to {OUT}")


if __name__ == "__main__":
    main(sys.argv[1:])
