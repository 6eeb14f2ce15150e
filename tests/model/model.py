#!/usr/bin/env python3
"""An independent model of Pukonbo's rules, written from the rules text only.

Reads a replay script (the pukonbo-replay format) and prints the same JSON
Lines as the tool, so the two can be compared tick by tick:

    python3 model.py [SCRIPT]      # SCRIPT is a file; without it, or with -, stdin

Standard library only. It deliberately shares no code with the game: it is a
second reading of the same rules, and a difference between the two outputs
points at a fault in one of them.
"""

import json
import math
import re
import sys

# Virtual key codes.
KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_Z = 37, 38, 39, 40, 90

# Hidden sprites stand right of the field, where the banana's picture sits.
HIDDEN = (448, 0)


class MT19937:
    """The 32-bit Mersenne Twister, as std::mt19937 seeds and runs it."""

    def __init__(self, seed):
        self.mt = [0] * 624
        self.mt[0] = seed & 0xFFFFFFFF
        for i in range(1, 624):
            prev = self.mt[i - 1]
            self.mt[i] = (1812433253 * (prev ^ (prev >> 30)) + i) & 0xFFFFFFFF
        self.index = 624

    def _twist(self):
        mt = self.mt
        for i in range(624):
            y = (mt[i] & 0x80000000) | (mt[(i + 1) % 624] & 0x7FFFFFFF)
            v = mt[(i + 397) % 624] ^ (y >> 1)
            if y & 1:
                v ^= 0x9908B0DF
            mt[i] = v
        self.index = 0

    def next32(self):
        if self.index >= 624:
            self._twist()
        y = self.mt[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y & 0xFFFFFFFF

    def real(self):
        """A double in [0, 1) from one 32-bit output."""
        return self.next32() / 4294967296.0


class Sprite:
    def __init__(self, x, y, picture):
        self.x, self.y, self.picture = x, y, picture

    def json(self):
        return {"x": self.x, "y": self.y, "picture": self.picture}


class GameOver(Exception):
    pass


def sign(v):
    return (v > 0) - (v < 0)


class Game:
    """The window's state and its four handlers."""

    def __init__(self):
        self.queue = []
        self.generator = None
        self.draw_count = 0
        self.tick_count = 0
        self.text = None
        # Pictures are named by the member they were loaded for; a sprite that
        # takes another's picture takes that name, so equal names mean one
        # picture object, and a start picture differs from every pose.
        self.sprites = {
            "zumika0": Sprite(160, 192, "zumika0"),
            "terminal": Sprite(320, 0, "terminal"),
            "bus0": Sprite(256, 320, "bus0"),
            "fukumen0": Sprite(32, 128, "fukumen0"),
            "fukumen1": Sprite(288, 0, "fukumen1"),
            "banana": Sprite(HIDDEN[0], HIDDEN[1], "banana"),
        }
        self.kabe = [None] * 25
        self.form_load()

    # --- platform services ----------------------------------------------

    def rnd(self):
        self.draw_count += 1
        if self.queue:
            return self.queue.pop(0)
        if self.generator is not None:
            return self.generator.real()
        return 0.0

    def place(self, name, x, y):
        self.sprites[name].x = x
        self.sprites[name].y = y

    def show(self, name, picture):
        self.sprites[name].picture = picture

    # --- start-up --------------------------------------------------------

    def form_load(self):
        for k in range(25):
            self.kabe[k] = "ie"
            if k % 2 == 0:
                self.kabe[k] = "ki"
        self.zumika_x, self.zumika_y = 160, 192
        self.zumika_dx, self.zumika_dy = 0, 0
        self.terminal_x = 320
        self.bus_x, self.bus_y = 320, 320
        self.bus_dx, self.bus_dy = -2, 0
        self.fukumen_x = [32, 288]
        self.fukumen_y = [128, 0]
        self.fukumen_dx = [0, 0]
        self.fukumen_dy = [0, 0]
        self.slipped = [0, 0]
        self.banana_x, self.banana_y = -100, -100
        self.score = 0

    # --- keys ------------------------------------------------------------

    @staticmethod
    def near_road(v):
        return (v + 16) % 64 < 33

    @staticmethod
    def snap(v):
        return ((v + 16) // 64) * 64

    def form_keydown(self, code, shift):
        del shift  # modifiers change nothing
        if code == KEY_UP:
            self.show("zumika0", "zumika4")
            if self.near_road(self.zumika_x):
                self.zumika_x = self.snap(self.zumika_x)
                self.zumika_dx, self.zumika_dy = 0, -8
        if code == KEY_DOWN:
            self.show("zumika0", "zumika3")
            if self.near_road(self.zumika_x):
                self.zumika_x = self.snap(self.zumika_x)
                self.zumika_dx, self.zumika_dy = 0, 8
        if code == KEY_LEFT:
            self.show("zumika0", "zumika2")
            if self.near_road(self.zumika_y):
                self.zumika_y = self.snap(self.zumika_y)
                self.zumika_dx, self.zumika_dy = -8, 0
        if code == KEY_RIGHT:
            self.show("zumika0", "zumika1")
            if self.near_road(self.zumika_y):
                self.zumika_y = self.snap(self.zumika_y)
                self.zumika_dx, self.zumika_dy = 8, 0
        if code == KEY_Z:
            self.drop_banana()

    def drop_banana(self):
        pose = self.sprites["zumika0"].picture
        x, y = self.zumika_x, self.zumika_y
        if pose == "zumika2" and x > 30 and y % 64 == 0:
            self.banana_x, self.banana_y = x - 32, y
        if pose == "zumika1" and x < 289 and y % 64 == 0:
            self.banana_x, self.banana_y = x + 32, y
        if pose == "zumika3" and y < 289 and x % 64 == 0:
            self.banana_x, self.banana_y = x, y + 32
        if pose == "zumika4" and y > 30 and x % 64 == 0:
            self.banana_x, self.banana_y = x, y - 32

    def form_keyup(self, code, shift):
        del shift
        if 37 <= code <= 40:
            self.zumika_dx, self.zumika_dy = 0, 0

    # --- the tick --------------------------------------------------------

    def timer(self):
        self.text = "SCORE " + str(self.score)
        self.zumika_x += self.zumika_dx
        self.zumika_y += self.zumika_dy
        if self.zumika_x < 0:
            self.zumika_x = 0
        if self.zumika_x > 320:
            self.zumika_x = 320
        if self.zumika_y < 0:
            self.zumika_y = 0
        if self.zumika_y > 320:
            self.zumika_y = 320
        self.place("zumika0", self.zumika_x, self.zumika_y)
        self.place("terminal", self.terminal_x, 0)
        self.bus_step()
        for i in (0, 1):
            if self.slipped[i] == 0:
                self.pursuit_step(i)
            self.banana_check(i)

    def bus_step(self):
        if self.bus_dy == 0:
            self.bus_x += self.bus_dx
        r = self.rnd()
        if math.floor(2 * r) == 1 and self.bus_x % 64 == 0 and self.bus_y != 0:
            self.bus_dy = -2
        self.bus_y += self.bus_dy
        if self.bus_y % 64 == 0:
            self.bus_dy = 0
        if self.bus_x < 0:
            self.bus_dx = 2
            self.show("bus0", "bus2")
        if self.bus_x > 320:
            self.bus_dx = -2
            self.show("bus0", "bus1")
        self.place("bus0", self.bus_x, self.bus_y)
        if self.bus_x == self.terminal_x and self.bus_y == 0:
            self.bus_x, self.bus_y = 0, 352
            self.score += 1

    def pursuit_step(self, i):
        name = "fukumen%d" % i
        r1 = self.rnd()
        if math.floor(15 * r1) == 1 and self.fukumen_x[i] - self.bus_x > 0:
            self.fukumen_dx[i] = -2
            self.show(name, "fukumen2")
        r2 = self.rnd()
        if math.floor(15 * r2) == 1 and self.fukumen_x[i] - self.bus_x < 0:
            self.fukumen_dx[i] = 2
            self.show(name, "fukumen3")
        if self.fukumen_dy[i] == 0:
            self.fukumen_x[i] += self.fukumen_dx[i]
        r3 = self.rnd()
        if (self.fukumen_dy[i] == 0 and self.fukumen_x[i] % 64 == 0
                and math.floor((i + 2) * r3) == 1
                and self.fukumen_x[i] != self.banana_x):
            self.fukumen_dy[i] = 2 * sign(self.bus_y - self.fukumen_y[i])
        self.fukumen_y[i] += self.fukumen_dy[i]
        if self.fukumen_y[i] % 64 == 0:
            self.fukumen_dy[i] = 0
        if self.fukumen_x[i] < 0:
            self.fukumen_dx[i] = 2
            self.show(name, "fukumen3")
        if self.fukumen_x[i] > 320:
            self.fukumen_dx[i] = -2
            self.show(name, "fukumen2")
        self.place(name, self.fukumen_x[i], self.fukumen_y[i])
        if abs(self.fukumen_x[i] - self.bus_x) < 17 and abs(self.fukumen_y[i] - self.bus_y) < 17:
            raise GameOver("SCORE " + str(self.score))

    def banana_check(self, i):
        self.place("banana", self.banana_x, self.banana_y)
        self.slipped[i] = 0
        if (self.slipped[1 - i] != 1 and abs(self.fukumen_x[i] - self.banana_x) < 5
                and abs(self.fukumen_y[i] - self.banana_y) < 10):
            self.slipped[i] = 1
            self.show("fukumen%d" % i, "fukumen4")

    # --- output ----------------------------------------------------------

    def state(self):
        return {
            "tick": self.tick_count,
            "draws": self.draw_count,
            "ZumikaX": self.zumika_x,
            "ZumikaY": self.zumika_y,
            "ZumikaDX": self.zumika_dx,
            "ZumikaDY": self.zumika_dy,
            "TerminalX": self.terminal_x,
            "BusX": self.bus_x,
            "BusY": self.bus_y,
            "BusDX": self.bus_dx,
            "BusDY": self.bus_dy,
            "FukumenX": list(self.fukumen_x),
            "FukumenY": list(self.fukumen_y),
            "FukumenDX": list(self.fukumen_dx),
            "FukumenDY": list(self.fukumen_dy),
            "Slipped": list(self.slipped),
            "BananaX": self.banana_x,
            "BananaY": self.banana_y,
            "Score": self.score,
            "text": self.text,
            "sprites": {name: s.json() for name, s in self.sprites.items()},
            "kabe": list(self.kabe),
        }


class ScriptError(Exception):
    pass


# Plain digits, with a decimal point for draws: no sign, no exponent, no hex.
INTEGER = re.compile(r"[0-9]+\Z")
DECIMAL = re.compile(r"([0-9]+\.?[0-9]*|\.[0-9]+)\Z")
MAX_TICKS = 2**31 - 1


def whole(word, low, high, what):
    if not INTEGER.match(word):
        raise ScriptError("%s '%s' is not a whole number" % (what, word))
    value = int(word)
    if value < low or (high is not None and value > high):
        raise ScriptError("%s %s is out of range" % (what, word))
    return value


def real(word):
    if not DECIMAL.match(word):
        raise ScriptError("draw '%s' is not a decimal number" % word)
    value = float(word)
    if not 0.0 <= value < 1.0:
        raise ScriptError("draw %s is out of range" % word)
    return value


WORD_GAP = re.compile(r"[ \t]+")


def script_lines(text):
    """Lines end at a newline; a carriage return before it is dropped, so
    scripts written on Windows read the same."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return [line[:-1] if line.endswith("\r") else line for line in lines]


def emit(out, obj):
    out.write(json.dumps(obj, separators=(",", ":")) + "\n")


def run(lines, out, err):
    """Runs a script; returns the exit status."""
    game = Game()
    trace = False
    for number, line in enumerate(lines, 1):
        words = [w for w in WORD_GAP.split(line) if w]
        if not words or words[0].startswith("#"):
            continue
        command, args = words[0], words[1:]
        try:
            if command == "draws":
                if not args:
                    raise ScriptError("draws needs at least one number")
                game.queue.extend(real(w) for w in args)
            elif command == "seed":
                if len(args) != 1:
                    raise ScriptError("seed needs one number")
                game.generator = MT19937(whole(args[0], 0, 2**32 - 1, "seed"))
            elif command in ("down", "up"):
                if not 1 <= len(args) <= 2:
                    raise ScriptError("%s needs a key code and an optional shift" % command)
                code = whole(args[0], 0, 65535, "key code")
                shift = whole(args[1], 0, 7, "shift") if len(args) == 2 else 0
                if command == "down":
                    game.form_keydown(code, shift)
                else:
                    game.form_keyup(code, shift)
            elif command == "tick":
                if len(args) > 1:
                    raise ScriptError("tick takes at most one number")
                count = whole(args[0], 1, MAX_TICKS, "tick count") if args else 1
                for _ in range(count):
                    game.tick_count += 1
                    try:
                        game.timer()
                    except GameOver as over:
                        emit(out, {"gameover": {"tick": game.tick_count, "title": "GAME OVER",
                                                "text": str(over)}})
                        return 0
                    if trace:
                        emit(out, game.state())
            elif command == "state":
                if args:
                    raise ScriptError("state takes no argument")
                emit(out, game.state())
            elif command == "trace":
                if len(args) != 1 or args[0] not in ("on", "off"):
                    raise ScriptError("trace needs on or off")
                trace = args[0] == "on"
            else:
                raise ScriptError("unknown command '%s'" % command)
        except ScriptError as error:
            out.flush()
            err.write("line %d: %s\n" % (number, error))
            return 2
    return 0


def main(argv):
    if len(argv) > 2:
        sys.stderr.write("usage: model.py [SCRIPT]\n")
        return 2
    if len(argv) < 2 or argv[1] == "-":
        return run(script_lines(sys.stdin.buffer.read().decode("utf-8", "replace")), sys.stdout,
                   sys.stderr)
    try:
        with open(argv[1], encoding="utf-8", errors="replace", newline="") as f:
            text = f.read()
    except OSError as error:
        sys.stderr.write("model.py: cannot read %s: %s\n" % (argv[1], error.strerror))
        return 2
    return run(script_lines(text), sys.stdout, sys.stderr)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
