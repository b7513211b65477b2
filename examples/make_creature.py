#!/usr/bin/env python3
"""Draws the example creature and writes its project.

A small four-legged beast in three animations, each frame a 256-colour BMP of 72 x 64 pixels
with index 0 (cyan) as the transparent colour:

    moving    4 frames, group id 0: a walk cycle, legs swinging, body bobbing
    standing  2 frames, group id 2: breathing
    death     3 frames, group id 5: sinking to the ground

and creature.h3l beside them: a project in the current DefList form (15 header lines, then the
frames with relative paths, CR LF line ends) for a creature DEF ($42) with the type-1 encoding,
generated shadows and the group ids from the project ("Custom").

    python3 examples/make_creature.py [OUTPUT_FOLDER]     (default: examples/creature)

The output is the same on every run; the files in examples/creature were made with it.
Standard library only.
"""

import math
import os
import struct
import sys

WIDTH, HEIGHT = 72, 64

# Index 0 is transparent; 1 to 7 are the game's special colours (shadow, selection), left alone
# by the drawing. The figure uses the indices from 8 on.
SPECIAL = [(0, 255, 255), (255, 150, 255), (255, 100, 255), (255, 50, 255),
           (255, 0, 255), (255, 255, 0), (180, 0, 255), (0, 255, 0)]
FUR, FUR_DARK, FUR_LIGHT, HORN, EYE, PUPIL, HOOF, MOUTH = range(8, 16)
COLOURS = {
    FUR: (150, 92, 48), FUR_DARK: (104, 60, 30), FUR_LIGHT: (196, 140, 86), HORN: (236, 226, 196),
    EYE: (250, 250, 240), PUPIL: (20, 16, 12), HOOF: (54, 44, 40), MOUTH: (120, 30, 30),
}


def palette():
    entries = list(SPECIAL)
    for i in range(len(entries), 256):
        if i in COLOURS:
            entries.append(COLOURS[i])
        else:  # a grey ramp, so the palette is complete
            v = (i * 7) % 256
            entries.append((v, v, v))
    return entries


class Canvas:
    def __init__(self):
        self.pixels = [[0] * WIDTH for _ in range(HEIGHT)]  # top row first

    def put(self, x, y, index):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.pixels[y][x] = index

    def ellipse(self, cx, cy, rx, ry, index, shade=None):
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                dx, dy = (x - cx) / rx, (y - cy) / ry
                d = dx * dx + dy * dy
                if d <= 1.0:
                    colour = index
                    if shade is not None:
                        if dy > 0.55:
                            colour = shade[0]
                        elif dy < -0.5 and dx < 0.3:
                            colour = shade[1]
                    self.put(x, y, colour)

    def leg(self, top_x, top_y, length, swing, index):
        # A leg of three pixels' width from its hip, swung by `swing` pixels at the hoof.
        for step in range(length + 1):
            t = step / length
            x = top_x + swing * t
            y = top_y + step
            for w in (-1, 0, 1):
                self.put(x + w, y, index if step < length - 1 else HOOF)

    def bmp(self):
        stride = (WIDTH + 3) & ~3
        rows = b"".join(bytes(row) + b"\0" * (stride - WIDTH) for row in reversed(self.pixels))
        pal = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette())
        offset = 14 + 40 + len(pal)
        head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
        return head + info + pal + rows


def creature(phase=0.0, bob=0.0, breath=0.0, sink=0.0, tilt=0.0):
    """The beast facing right. `phase` drives the walk (radians), `sink` lowers it towards the
    ground and `tilt` rolls it over (0 to 1)."""
    c = Canvas()
    ground = 60
    body_y = round(34 + bob + sink * 14)
    body_rx, body_ry = 20 - tilt * 2, 10 + breath - tilt * 3
    legs = [(-13, 0.0), (-7, math.pi), (9, math.pi), (15, 0.0)]  # hip offset, phase offset
    for i, (dx, off) in enumerate(legs):
        length = int(ground - (body_y + 4)) - int(tilt * 6)
        if length < 2:
            continue
        swing = 5 * math.sin(phase + off) * (1 - tilt) + tilt * 10
        colour = FUR_DARK if i in (1, 2) else FUR  # far legs darker
        c.leg(36 + dx, body_y + 4, length, swing, colour)
    c.ellipse(36, body_y, body_rx, body_ry, FUR, shade=(FUR_DARK, FUR_LIGHT))
    # Tail.
    for t in range(10):
        c.put(15 - t * 0.8, body_y - 4 - math.sin(t / 3 + phase) * 2 + tilt * t * 0.6, FUR_DARK)
    # Head and its features, rolling down with the tilt.
    hx, hy = 58 - tilt * 4, round(body_y - 9 + tilt * 12)
    c.ellipse(hx, hy, 8, 7, FUR, shade=(FUR_DARK, FUR_LIGHT))
    for t in range(6):
        c.put(hx - 2 + t * 0.5, hy - 7 - t, HORN)
        c.put(hx - 1 + t * 0.5, hy - 7 - t, HORN)
    if tilt < 0.9:
        c.put(hx + 3, hy - 2, EYE)
        c.put(hx + 4, hy - 2, PUPIL)
    else:
        c.put(hx + 3, hy - 2, PUPIL)
        c.put(hx + 4, hy - 2, PUPIL)
    for t in range(4):
        c.put(hx + 4 + t * 0.7, hy + 3, MOUTH)
    return c


GROUPS = [
    ("moving", 0, [creature(phase=i * math.pi / 2, bob=abs(math.sin(i * math.pi / 2))) for i in range(4)]),
    ("standing", 2, [creature(breath=0.0), creature(breath=1.0, bob=-0.5)]),
    ("death", 5, [creature(sink=0.3, tilt=0.3), creature(sink=0.65, tilt=0.65), creature(sink=1.0, tilt=1.0)]),
]

HEADER = [
    "0",        # Type: 1 (buttons, backgrounds, creatures)
    "7",        # Formats: $42 (Monsters)
    "Temp.def",
    "TRUE",     # Generate Shadow
    "FALSE",    # Create Light border
    "FALSE",    # Fixed Size
    str(WIDTH), str(HEIGHT),
    "",         # no frame-name mask
    "14",       # Type of monster: Custom, the group ids below
    "TRUE",     # Check For SolidColor
    "FALSE", "FALSE", "Auto", "Auto",
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "creature")
    os.makedirs(os.path.join(out, "frames"), exist_ok=True)
    lines = list(HEADER)
    for name, group_id, frames in GROUPS:
        for i, canvas in enumerate(frames):
            path = "frames/%s_%d.bmp" % (name, i + 1)
            with open(os.path.join(out, path), "wb") as f:
                f.write(canvas.bmp())
            last = i == len(frames) - 1
            lines.append(path + ("  %d+" % group_id if last else ""))
    with open(os.path.join(out, "creature.h3l"), "wb") as f:
        f.write(b"".join(line.encode("ascii") + b"\r\n" for line in lines))
    print("wrote %s" % os.path.join(out, "creature.h3l"))


if __name__ == "__main__":
    main()
