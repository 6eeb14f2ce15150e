#!/usr/bin/env python3
"""Finds where the window's last frame shows the moving sprites, against the
state lines of pukonbo-replay: passes when one of the last few states (a busy
machine may run two ticks before one frame) places every sprite that can be
seen exactly where the frame shows it.

    frame_check.py SHOT.png SCALE COVER STATES.jsonl PICTURES_SRC [LAST]

SCALE is the window's whole factor; COVER "X,Y,W,H" is a rectangle of the
window that something else covers (the GAME OVER box), or "none". A sprite
is looked for by a colour only it has (the hero's shirt, the bus's body, the
masked men's balaclava): its box in the frame must be the picture's box of
that colour, scaled and placed at the sprite's position. Sprites that overlap
another moving sprite or the cover are not looked at; when none is left,
the status is 3. LAST (4 unless given) is how many of the last states are
tried.
"""

import json
import subprocess
import sys

shot, scale, cover, states_file, pictures = sys.argv[1:6]
last = int(sys.argv[6]) if len(sys.argv) > 6 else 4
scale = int(scale)
W, H, SIZE = 353, 354, 32

palette = {}
for line in open(f"{pictures}/palette.txt"):
    if line.strip() and not line.startswith("#"):
        ch, rgb = line.split()[:2]
        palette[ch] = tuple(int(rgb[i:i + 2], 16) for i in (0, 2, 4))

FILES = {"zumika0": "hero_right", "zumika1": "hero_right", "zumika2": "hero_left",
         "zumika3": "hero_down", "zumika4": "hero_up", "fukumen0": "man_right",
         "fukumen1": "man_left", "fukumen2": "man_left", "fukumen3": "man_right",
         "fukumen4": "man_fallen", "bus0": "bus_left", "bus1": "bus_left", "bus2": "bus_right"}
COLOUR = {"zumika0": "b", "bus0": "o", "fukumen0": "m", "fukumen1": "m"}


def picture_box(name, ch):
    rows = [l.rstrip("\n") for l in open(f"{pictures}/{FILES[name]}.txt") if not l.startswith("#")]
    cells = [(x, y) for y, row in enumerate(rows[:SIZE]) for x, c in enumerate(row) if c == ch]
    xs, ys = [c[0] for c in cells], [c[1] for c in cells]
    return min(xs), min(ys), max(xs), max(ys)


# The frame as RGB rows, through ImageMagick's plain PPM.
ppm = subprocess.run(["convert", shot, "-compress", "none", "ppm:-"], capture_output=True,
                     check=True).stdout.split()
fw, fh = int(ppm[1]), int(ppm[2])
values = list(map(int, ppm[4:]))


def frame_box(x0, y0, rgb):
    found = [(x, y) for y in range(max(y0, 0), min(y0 + SIZE * scale, fh))
             for x in range(max(x0, 0), min(x0 + SIZE * scale, fw))
             if tuple(values[3 * (y * fw + x):3 * (y * fw + x) + 3]) == rgb]
    if not found:
        return None
    xs, ys = [f[0] for f in found], [f[1] for f in found]
    return min(xs), min(ys), max(xs), max(ys)


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


anything_seen = False
covered = None if cover == "none" else tuple(int(v) for v in cover.split(","))
states = [json.loads(l) for l in open(states_file) if l.startswith('{"tick"')][-last:]
for state in reversed(states):
    sprites = state["sprites"]
    squares = {n: (s["x"], s["y"], SIZE, SIZE) for n, s in sprites.items()}
    seen, wrong = [], []
    for name, ch in COLOUR.items():
        sq = squares[name]
        if sq[0] < 0 or sq[1] < 0 or sq[0] + SIZE > W or sq[1] + SIZE > H:
            continue
        if any(overlap(sq, other) for n, other in squares.items() if n != name):
            continue
        if covered and overlap(tuple(v * scale for v in sq), covered):
            continue
        px0, py0, px1, py1 = picture_box(sprites[name]["picture"], ch)
        x, y = sq[0] * scale, sq[1] * scale
        want = (x + px0 * scale, y + py0 * scale, x + px1 * scale + scale - 1, y + py1 * scale + scale - 1)
        got = frame_box(x, y, palette[ch])
        if got == want:
            seen.append(f"{name} at {sq[0]},{sq[1]}")
        else:
            wrong.append(f"{name} at {sq[0]},{sq[1]} (its colour spans {got}, not {want})")
    anything_seen = anything_seen or bool(seen or wrong)
    if seen and not wrong:
        print(f"tick {state['tick']}: the frame shows {', '.join(seen)}")
        sys.exit(0)
    print(f"tick {state['tick']}: seen {seen}, not where the frame shows them: {wrong}")
# 3: nothing could be looked at (everything covered), so nothing was shown wrong.
sys.exit(1 if anything_seen else 3)
