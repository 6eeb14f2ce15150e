#!/usr/bin/env python3
"""Draw the game's pictures: read the text pixel maps in pictures/src/ and write GIF files.

Each map is 32 rows of 32 characters, one character per pixel, each character a colour of the
shared legend in pictures/src/palette.txt. Sprites get a 256-entry colour table in legend order
(the background first), so every sprite of the set carries the same table; the icon gets a
16-entry table of the colours it uses. Output is byte-for-byte the same on every run.

Usage: python3 tools/draw-pictures.py            check every map and write the GIFs
       python3 tools/draw-pictures.py --mirror   first rewrite the mirrored maps from their sources
"""

import os
import sys

SIZE = 32
BACKGROUND = (198, 198, 198)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "pictures", "src")
OUT = os.path.join(ROOT, "pictures")

SPRITES = [
    "hero_right", "hero_left", "hero_down", "hero_up",
    "man_left", "man_right", "man_fallen",
    "bus_left", "bus_right",
    "terminal", "banana", "house", "tree",
]
ICON = "icon"

# Mirrored pairs, source -> copy: the copy must be the source flipped left to right, so a walk
# to the left never looks like a different character from the walk to the right.
MIRRORS = {"hero_right": "hero_left", "man_left": "man_right", "bus_left": "bus_right"}


class MapError(Exception):
    pass


def read_palette(path):
    """Return the legend as a list of (char, (r, g, b)) in file order."""
    legend = []
    seen_chars, seen_rgb = {}, {}
    try:
        with open(path, encoding="ascii") as f:
            lines = f.read().splitlines()
    except (OSError, UnicodeDecodeError) as e:
        raise MapError(f"{path}: cannot read palette: {e}")
    for num, line in enumerate(lines, 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        parts = line.split(None, 2)  # char, colour, then a free-form name
        if len(parts) < 2 or len(parts[0]) != 1 or len(parts[1]) != 6:
            raise MapError(f"{path}:{num}: expected 'CHAR RRGGBB', got {line!r}")
        char, hexrgb = parts[0], parts[1]
        try:
            rgb = tuple(int(hexrgb[i:i + 2], 16) for i in (0, 2, 4))
        except ValueError:
            raise MapError(f"{path}:{num}: bad colour {hexrgb!r}")
        if char in seen_chars:
            raise MapError(f"{path}:{num}: character {char!r} already defined on line {seen_chars[char]}")
        if rgb in seen_rgb:
            raise MapError(f"{path}:{num}: colour {hexrgb} already used by {seen_rgb[rgb]!r}")
        seen_chars[char], seen_rgb[rgb] = num, char
        legend.append((char, rgb))
    if not legend:
        raise MapError(f"{path}: no colours defined")
    if legend[0][1] != BACKGROUND:
        raise MapError(f"{path}: the first colour must be the background C6C6C6")
    if len(legend) > 256:
        raise MapError(f"{path}: {len(legend)} colours, a GIF table holds 256")
    return legend


def map_path(name):
    return os.path.join(SRC, name + ".txt")


def read_map(name, chars):
    path = map_path(name)
    try:
        with open(path, encoding="ascii") as f:
            rows = f.read().splitlines()
    except (OSError, UnicodeDecodeError) as e:
        raise MapError(f"{path}: cannot read map: {e}")
    if len(rows) != SIZE:
        raise MapError(f"{path}: {len(rows)} rows, expected {SIZE}")
    for y, row in enumerate(rows, 1):
        if len(row) != SIZE:
            raise MapError(f"{path}:{y}: {len(row)} characters, expected {SIZE}")
        for x, c in enumerate(row, 1):
            if c not in chars:
                raise MapError(f"{path}:{y}:{x}: character {c!r} is not in the palette")
    return rows


def mirrored(rows):
    return [row[::-1] for row in rows]


def lzw(indices, min_code_size):
    """GIF-flavoured LZW: variable code width from min_code_size + 1 up to 12 bits, LSB first."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    acc = nbits = 0

    def emit(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def fresh():
        return {(i,): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, width = fresh()
    emit(clear, width)
    current = ()
    for value in indices:
        if value >= clear:
            raise ValueError(f"index {value} does not fit a {min_code_size}-bit code")
        grown = current + (value,)
        if grown in table:
            current = grown
            continue
        emit(table[current], width)
        if next_code < 4096:
            table[grown] = next_code
            # The decoder learns this code one step later, so the width grows only once the
            # code just added no longer fits: that is when the decoder switches too.
            if next_code == 1 << width:
                width += 1
            next_code += 1
        else:
            emit(clear, width)
            table, next_code, width = fresh()
        current = (value,)
    if current:
        emit(table[current], width)
    emit(end, width)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif(indices, colours, min_code_size):
    """A single-image GIF89a, SIZE x SIZE, global colour table, no extensions."""
    table_bits = min_code_size  # table of 2**table_bits entries
    entries = 1 << table_bits
    assert len(colours) <= entries
    data = bytearray(b"GIF89a")
    data += SIZE.to_bytes(2, "little") + SIZE.to_bytes(2, "little")
    data.append(0x80 | ((table_bits - 1) << 4) | (table_bits - 1))
    data += bytes([0, 0])  # background colour index, no aspect ratio
    for i in range(entries):
        data += bytes(colours[i]) if i < len(colours) else b"\0\0\0"
    data.append(0x2C)
    data += bytes(4) + SIZE.to_bytes(2, "little") + SIZE.to_bytes(2, "little")
    data.append(0)  # no local table, not interlaced
    data.append(min_code_size)
    packed = lzw(indices, min_code_size)
    for i in range(0, len(packed), 255):
        chunk = packed[i:i + 255]
        data.append(len(chunk))
        data += chunk
    data.append(0)
    data.append(0x3B)
    return bytes(data)


def unlzw(data, min_code_size, count):
    """Decoder used only to prove each written file reads back as its map."""
    clear = 1 << min_code_size
    end = clear + 1
    pos = acc = nbits = 0
    width = min_code_size + 1
    table = [(i,) for i in range(clear)] + [(), ()]
    out, prev = [], None
    while True:
        while nbits < width:
            if pos >= len(data):
                raise MapError("LZW stream ended without an end code")
            acc |= data[pos] << nbits
            pos += 1
            nbits += 8
        code = acc & ((1 << width) - 1)
        acc >>= width
        nbits -= width
        if code == clear:
            table = table[:end + 1]
            width, prev = min_code_size + 1, None
            continue
        if code == end:
            break
        if prev is None:
            entry = table[code]
        else:
            if code < len(table):
                entry = table[code]
            elif code == len(table):
                entry = prev + prev[:1]
            else:
                raise MapError(f"LZW code {code} out of range")
            if len(table) < 4096:
                table.append(prev + entry[:1])
                if len(table) == 1 << width and width < 12:
                    width += 1
        out.extend(entry)
        prev = entry
    if len(out) != count:
        raise MapError(f"decoded {len(out)} pixels, expected {count}")
    return out


def read_back(blob):
    """Return (colour table, pixel indices) of a GIF written by gif()."""
    packed = blob[10]
    entries = 2 << (packed & 7)
    table = [tuple(blob[13 + 3 * i:16 + 3 * i]) for i in range(entries)]
    pos = 13 + 3 * entries + 10
    min_code_size = blob[pos]
    pos += 1
    stream = bytearray()
    while blob[pos]:
        stream += blob[pos + 1:pos + 1 + blob[pos]]
        pos += 1 + blob[pos]
    return table, unlzw(bytes(stream), min_code_size, SIZE * SIZE)


def write(name, blob, rows, rgb_of):
    table, indices = read_back(blob)
    expected = [rgb_of[c] for row in rows for c in row]
    if [table[i] for i in indices] != expected:
        raise MapError(f"{name}.gif: does not read back as its map")
    with open(os.path.join(OUT, name + ".gif"), "wb") as f:
        f.write(blob)


def main(argv):
    if any(a not in ("--mirror",) for a in argv):
        raise MapError("usage: draw-pictures.py [--mirror]")
    legend = read_palette(os.path.join(SRC, "palette.txt"))
    chars = {c for c, _ in legend}
    rgb_of = dict(legend)
    index_of = {c: i for i, (c, _) in enumerate(legend)}

    if "--mirror" in argv:
        for source, copy in MIRRORS.items():
            rows = mirrored(read_map(source, chars))
            with open(map_path(copy), "w", encoding="ascii") as f:
                f.write("\n".join(rows) + "\n")

    maps = {name: read_map(name, chars) for name in SPRITES + [ICON]}
    for source, copy in MIRRORS.items():
        if maps[copy] != mirrored(maps[source]):
            raise MapError(f"{map_path(copy)}: not the mirror image of {source}.txt "
                           f"(run with --mirror to redraw it from {source}.txt)")
    for name, rows in maps.items():
        if rows[0][0] != legend[0][0]:
            raise MapError(f"{map_path(name)}: the top-left pixel must be background")

    colours = [rgb for _, rgb in legend]
    for name in SPRITES:
        indices = [index_of[c] for row in maps[name] for c in row]
        write(name, gif(indices, colours, 8), maps[name], rgb_of)

    # The icon gets its own small table: the colours it uses, in legend order.
    used = [c for c, _ in legend if any(c in row for row in maps[ICON])]
    if len(used) > 16:
        raise MapError(f"{map_path(ICON)}: uses {len(used)} colours, an icon may use 16")
    icon_index = {c: i for i, c in enumerate(used)}
    indices = [icon_index[c] for row in maps[ICON] for c in row]
    write(ICON, gif(indices, [rgb_of[c] for c in used], 4), maps[ICON], rgb_of)
    print(f"wrote {len(SPRITES) + 1} pictures to {OUT}")


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except MapError as e:
        sys.exit(f"draw-pictures: {e}")
