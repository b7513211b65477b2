#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are small valid inputs plus a few near misses; the fuzzer mutates from there. Run it
again after changing a seed below; the files it writes are committed.
"""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def out(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- BMP files ---------------------------------------------------------------------------

def bmp(width, height, pixels=None, header_size=40, colours=256, stored_colours=None,
        top_down=False, bits=8, compression=0, trailing=b"", pixel_offset=None):
    stride = (width + 3) // 4 * 4
    if pixels is None:
        pixels = bytes((x * 7 + y * 13) % 256 for y in range(height) for x in range(width))
    stored = colours if stored_colours is None else stored_colours
    stored = 256 if stored == 0 else stored
    palette = b"".join(bytes((i, 255 - i, i // 2, 0)) for i in range(stored))
    rows = [pixels[y * width:(y + 1) * width] + bytes(stride - width) for y in range(height)]
    if not top_down:
        rows.reverse()
    data = b"".join(rows)
    offset = 14 + header_size + len(palette) if pixel_offset is None else pixel_offset
    info = struct.pack("<IiiHHIIiiII", header_size, width, -height if top_down else height, 1, bits,
                       compression, len(data), 2835, 2835, colours, 0)
    info += bytes(header_size - len(info))
    head = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    body = head + info + palette
    body += bytes(max(0, offset - len(body)))
    return body + data + trailing


def bmp_seeds():
    t = "fuzz_bmp_reader"
    out(t, "1x1.bmp", bmp(1, 1))
    out(t, "5x3.bmp", bmp(5, 3))
    out(t, "32x4.bmp", bmp(32, 4))
    out(t, "3x2-topdown.bmp", bmp(3, 2, top_down=True))
    out(t, "4x2-v4-header.bmp", bmp(4, 2, header_size=108))
    out(t, "6x2-16-colours.bmp", bmp(6, 2, colours=16))
    out(t, "2x2-trailing.bmp", bmp(2, 2, trailing=b"\x01\x02"))
    out(t, "2x2-gap-before-pixels.bmp", bmp(2, 2, pixel_offset=1100))
    out(t, "4x4-truncated.bmp", bmp(4, 4)[:-5])
    out(t, "2x2-4bit.bmp", bmp(2, 2, bits=4))
    out(t, "2x2-rle.bmp", bmp(2, 2, compression=1))


if __name__ == "__main__":
    random.seed(1)
    bmp_seeds()
