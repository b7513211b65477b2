#!/usr/bin/env python3
"""Draws the example water tile, for the viewer's palette cycling.

One 256-colour BMP of 32 x 32 pixels, examples/water/water.bmp: waves drawn in the palette
entries the game's engine rotates on its water tiles (229 to 240 and 242 to 253, each range a
ramp of blues), a sandy edge in plain entries. Compiled into a DEF whose name starts with
WATRTL, the viewer (and `spriteloom-cli preview --cycle`) plays it with the waves moving:

    build/spriteloom-cli compile examples/water -o WATRTL-example.def --def-type 45 --encoding 0
    build/spriteloom-cli preview WATRTL-example.def -o water.gif --cycle --zoom 4

    python3 examples/make_water.py [OUTPUT_FOLDER]     (default: examples/water)

The output is the same on every run; the file in examples/water was made with it. Standard
library only.
"""

import os
import struct
import sys

SIZE = 32
SPECIAL = [(0, 255, 255), (255, 150, 255), (255, 100, 255), (255, 50, 255),
           (255, 0, 255), (255, 255, 0), (180, 0, 255), (0, 255, 0)]
DEEP, SHALLOW = 229, 242  # the two ranges of 12 entries that cycle
SAND, SAND_DARK = 8, 9


def palette():
    entries = list(SPECIAL) + [(0, 0, 0)] * (256 - len(SPECIAL))
    entries[SAND] = (214, 190, 128)
    entries[SAND_DARK] = (176, 150, 96)
    for i in range(12):
        # A ramp there and back, so that the rotation reads as a wave rolling on.
        t = i if i < 6 else 12 - i
        entries[DEEP + i] = (16 + 6 * t, 52 + 14 * t, 120 + 18 * t)
        entries[SHALLOW + i] = (40 + 10 * t, 110 + 16 * t, 150 + 14 * t)
    return entries


def pixel(x, y):
    if y < 3:
        return SAND if (x + y) % 5 else SAND_DARK
    wave = (x + 2 * y + (3 if (y // 4) % 2 else 0)) % 12
    return (SHALLOW if y < 12 else DEEP) + wave


def bmp():
    rows = b"".join(bytes(pixel(x, y) for x in range(SIZE)) for y in reversed(range(SIZE)))
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette())
    offset = 14 + 40 + len(colours)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    return head + info + colours + rows


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "water")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "water.bmp"), "wb") as f:
        f.write(bmp())


if __name__ == "__main__":
    main()
