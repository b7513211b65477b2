#!/usr/bin/env python3
"""Draws the frames of the example mod and writes its inputs.

Three small DEFs, each from another kind of input:

    knight/knight.h3l   a project (DefList): a creature DEF ($42, type-1 encoding, shadows),
                        "moving" (3 frames, group id 0) and "standing" (2 frames, group id 2),
                        8-bit BMP frames of 48 x 40 in knight/frames/
    arrow/arrow.json    the game engine's animation file: one group of 4 RGBA PNG frames of
                        24 x 12 under arrow/frames/ (its palette is built from the frames)
    tiles/              a folder: the groups are its subfolders 0-grass (grass1, grass2 and
                        grass10, in that order) and 1-sand, 8-bit BMP tiles of 32 x 32

The Makefile and build.ninja beside them build out/knight.def, out/arrow.def and
out/tiles.def.

    python3 examples/mod/make_mod.py [OUTPUT_FOLDER]     (default: examples/mod)

The output is the same on every run; the files in examples/mod were made with it. Standard
library only.
"""

import os
import struct
import sys
import zlib

SPECIAL = [(0, 255, 255), (255, 150, 255), (255, 100, 255), (255, 50, 255),
           (255, 0, 255), (255, 255, 0), (180, 0, 255), (0, 255, 0)]


def palette(colours):
    entries = list(SPECIAL) + list(colours)
    while len(entries) < 256:
        v = (len(entries) * 7) % 256
        entries.append((v, v, v))
    return entries


def bmp8(pixels, entries):
    """An 8-bit BMP (bottom-up, 40-byte header, 256-entry palette) of rows of indices."""
    height, width = len(pixels), len(pixels[0])
    stride = (width + 3) & ~3
    data = b"".join(bytes(row) + b"\0" * (stride - width) for row in reversed(pixels))
    offset = 14 + 40 + 1024
    head = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in entries)
    return head + info + table + data


def png_rgba(pixels):
    """An RGBA PNG of rows of (r, g, b, a)."""
    height, width = len(pixels), len(pixels[0])

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def knight(out):
    steel, dark, plume, skin = 8, 9, 10, 11
    entries = palette([(170, 176, 188), (84, 88, 100), (200, 30, 40), (230, 190, 150)])
    names = []

    def frame(step, stand):
        w, h = 48, 40
        px = [[0] * w for _ in range(h)]

        def box(x0, y0, x1, y1, c):
            for y in range(max(0, y0), min(h, y1)):
                for x in range(max(0, x0), min(w, x1)):
                    px[y][x] = c

        bob = 0 if stand else (step % 2)
        box(20, 8 + bob, 28, 16 + bob, skin)       # head
        box(19, 5 + bob, 29, 9 + bob, steel)       # helmet
        box(22, 1 + bob, 26, 5 + bob + step % 2, plume)
        box(17, 16 + bob, 31, 28 + bob, steel)     # body
        box(17, 26 + bob, 31, 28 + bob, dark)
        swing = 0 if stand else (step - 1) * 3
        box(18 + swing, 28, 22 + swing, 38, dark)  # legs
        box(26 - swing, 28, 30 - swing, 38, dark)
        box(31, 14 + bob + (step if stand else 0), 33, 30, steel)  # spear
        return px

    lines = []
    for group, count, stand in (("moving", 3, False), ("standing", 2, True)):
        for i in range(1, count + 1):
            name = "frames/%s%d.bmp" % (group, i)
            write(os.path.join(out, "knight", name), bmp8(frame(i, stand), entries))
            names.append(name)
        lines.append(names[-count:])
    # A current-variant DefList: Type item 0 (encoding 1), Formats item 7 ($42), shadows on,
    # "Custom" ids 0 and 2.
    header = ["0", "7", "Temp.def", "TRUE", "FALSE", "FALSE", "48", "40", "", "14", "FALSE", "FALSE",
              "FALSE", "Auto", "Auto"]
    body = []
    for frames, gid in zip(lines, (0, 2)):
        body += frames[:-1] + ["%s  %d+" % (frames[-1], gid)]
    with open(os.path.join(out, "knight", "knight.h3l"), "wb") as f:
        f.write("".join(l + "\r\n" for l in header + body).encode())


def arrow(out):
    shaft, head, feather = (120, 80, 40, 255), (200, 200, 210, 255), (240, 240, 230, 255)
    names = []
    for i in range(1, 5):
        w, h = 24, 12
        px = [[(0, 0, 0, 0)] * w for _ in range(h)]
        y = 5 + (i % 2)
        for x in range(3, 19):
            px[y][x] = shaft
        for d in range(3):
            for x in range(19 + d, 22):
                px[y - 2 + d][x] = head
                px[y + 2 - d][x] = head
        for x in range(2, 6):
            px[y - 1][x] = feather
            px[y + 1][x] = feather
        for x in range(4, 20):  # a soft shadow below: black, partly transparent
            px[min(h - 1, y + 4)][x] = (0, 0, 0, 80)
        name = "arrow%d.png" % i
        write(os.path.join(out, "arrow", "frames", name), png_rgba(px))
        names.append(name)
    text = ('// The game engine\'s animation file: one group of four frames.\n'
            '{\n  "basepath": "frames/",\n  "sequences": [\n    {"group": 0, "frames": [%s]},\n  ],\n}\n'
            % ", ".join('"%s"' % n for n in names))
    with open(os.path.join(out, "arrow", "arrow.json"), "w") as f:
        f.write(text)


def tiles(out):
    entries = palette([(60, 140, 50), (80, 170, 60), (40, 110, 40), (210, 190, 120), (190, 170, 100)])
    for folder, name, count, colours in (("0-grass", "grass", (1, 2, 10), (8, 9, 10)),
                                         ("1-sand", "sand", (1, 2), (11, 12, 12))):
        for n in count:
            px = [[colours[(x * 3 + y * 5 + n * 7) % 3 if (x + y + n) % 4 else 0] for x in range(32)]
                  for y in range(32)]
            px = [[c if c else colours[0] for c in row] for row in px]
            write(os.path.join(out, "tiles", folder, "%s%d.bmp" % (name, n)), bmp8(px, entries))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    knight(out)
    arrow(out)
    tiles(out)


if __name__ == "__main__":
    main()
