#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are small valid inputs plus a few near misses; the fuzzer mutates from there. Run it
again after changing a seed below; the files it writes are committed.
"""
import os
import random
import struct
import zlib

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


# --- PNG files ---------------------------------------------------------------------------

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour_type, depth, samples, palette=None, interlaced=False, trns=None):
    """`samples` gives the channel values of pixel (x, y), each below 2**depth."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]

    def rows(xs, ys):
        out = b""
        for y in ys:
            bits, nbits, line = 0, 0, bytearray()
            for x in xs:
                for v in samples(x, y)[:channels]:
                    if depth == 16:
                        line += struct.pack(">H", v)
                    elif depth == 8:
                        line.append(v)
                    else:
                        bits = bits << depth | v
                        nbits += depth
                        if nbits == 8:
                            line.append(bits)
                            bits, nbits = 0, 0
            if nbits:
                line.append(bits << (8 - nbits))
            out += b"\0" + bytes(line)
        return out

    if interlaced:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            xs, ys = list(range(x0, width, dx)), list(range(y0, height, dy))
            if xs and ys:
                raw += rows(xs, ys)
    else:
        raw = rows(range(width), range(height))
    body = png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlaced else 0))
    if palette:
        body += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        body += png_chunk(b"tRNS", trns)
    body += png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b"")
    return b"\x89PNG\r\n\x1a\n" + body


def png_seeds():
    t = "fuzz_png_reader"
    pal = [(i, 255 - i, i // 2) for i in range(256)]
    for depth in (1, 2, 4, 8):
        n = 1 << depth
        out(t, "indexed-%d.png" % depth, png(7, 5, 3, depth, lambda x, y: ((x + 3 * y) % n,), pal[:n]))
    out(t, "indexed-interlaced.png", png(9, 9, 3, 8, lambda x, y: ((x * y) % 256,), pal, interlaced=True))
    out(t, "indexed-trns.png", png(4, 2, 3, 4, lambda x, y: (x + y,), pal[:16], trns=b"\0"))
    out(t, "rgba.png", png(5, 4, 6, 8, lambda x, y: (x * 50, y * 60, 7, (0, 255, 64, 200)[x % 4])))
    out(t, "rgb-16.png", png(3, 3, 2, 16, lambda x, y: (x * 20000, y * 30000, 257)))
    out(t, "grey-2.png", png(6, 2, 0, 2, lambda x, y: ((x + y) % 4,)))
    out(t, "grey-alpha-interlaced.png", png(5, 5, 4, 8, lambda x, y: (x * 40, 255 if y else 0), interlaced=True))
    good = png(8, 8, 3, 8, lambda x, y: (x * 8 + y,), pal)
    out(t, "cut.png", good[:-30])
    bad = bytearray(good)
    bad[40] ^= 0xFF
    out(t, "bad-crc.png", bytes(bad))


# --- Animation JSON --------------------------------------------------------------------------

def json_seeds():
    t = "fuzz_animation_json"
    out(t, "sequences.json", b'{"basepath": "knight/", "sequences": [{"group": 0, "frames": ["a.png", "b.png"]}, '
                             b'{"group": 2, "frames": ["c.png"]}]}')
    out(t, "images.json", b'{"images": [{"group": 1, "frame": 0, "file": "x.png"}, {"frame": 0, "file": "y.png"}]}')
    out(t, "comments-commas.json", b'// hand-made\n{"sequences": [{"group": 3, /* id */ "frames": ["a.png",],},],}\n')
    out(t, "both.json", b'{"basepath": "", "sequences": [{"group": 0, "frames": ["a.png"]}], '
                        b'"images": [{"group": 0, "frame": 1, "file": "b.png"}, {"group": 0, "frame": 0, "file": "c.png"}]}')
    out(t, "gap.json", b'{"images": [{"group": 0, "frame": 2, "file": "a.png"}]}')
    out(t, "broken.json", b'{"sequences": [{"group": 0, "frames": ["a.png"')
    out(t, "deep.json", b'{"sequences": [{"group": 0, "frames": ' + b"[" * 300)
    # Numbers past 64 bits as group and frame (found by the fuzz target).
    out(t, "huge-numbers.json", b'{"images": [{"group": 18446744073709551615, "frame": 0, "file": "y.png"}, '
                                b'{"group": 0, "frame": 18446744073709551615, "file": "y.png"}]}')
    # Frames of another DEF and flipped frames, which a write keeps as images.
    out(t, "def-frames-and-flips.json",
        b'{"basepath": "k/", "sequences": [{"group": 1, "frames": ["a.png"]}], "images": [{"group": 1, "frame": 1, '
        b'"defFile": "o.def", "defGroup": 2, "defFrame": 3, "verticalFlip": true}, {"group": 0, "frame": 0, '
        b'"file": "b.png", "horizontalFlip": true}, {"group": 0, "frame": 1, "defFile": "o.def"}]}')


# --- Frame records --------------------------------------------------------------------------

def head(data_size, kind, full_w, full_h, w, h, left=0, top=0):
    return struct.pack("<IIIIIIii", data_size, kind, full_w, full_h, w, h, left, top)


def type1_row(pixels):
    """Runs (index < 8, length - 1) and raw segments (255, length - 1, indices)."""
    out = b""
    i = 0
    while i < len(pixels):
        j = i
        if pixels[i] < 8:
            while j < len(pixels) and pixels[j] == pixels[i] and j - i < 255:
                j += 1
            out += bytes((pixels[i], j - i - 1))
        else:
            while j < len(pixels) and pixels[j] >= 8 and j - i < 255:
                j += 1
            out += bytes((255, j - i - 1)) + bytes(pixels[i:j])
        i = j
    return out


def type1(rows, full_w, full_h, left=0, top=0):
    table = b""
    data = b""
    for r in rows:
        table += struct.pack("<I", 4 * len(rows) + len(data))
        data += type1_row(r)
    body = table + data
    return head(len(body), 1, full_w, full_h, len(rows[0]) if rows else 0, len(rows), left, top) + body


def block_segments(pixels):
    """One block of 32 pixels: runs of index 0 to 6 (kind * 32 + length - 1), raw segments (kind 7)."""
    out = b""
    i = 0
    while i < 32:
        j = i
        if pixels[i] < 7:
            while j < 32 and pixels[j] == pixels[i]:
                j += 1
            out += bytes((pixels[i] * 32 + j - i - 1,))
        else:
            while j < 32 and pixels[j] >= 7:
                j += 1
            out += bytes((7 * 32 + j - i - 1,)) + bytes(pixels[i:j])
        i = j
    return out


def blocks(kind, rows, full_w, full_h, top=0):
    width = len(rows[0]) if rows else full_w
    count = (width + 31) // 32 * len(rows)
    table_size = 2 * (count + 1)
    offsets = []
    data = b""
    for r in rows:
        for b in range(0, width, 32):
            offsets.append(table_size + len(data))
            block = list(r[b:b + 32]) + [0] * (32 - len(r[b:b + 32]))
            data += block_segments(block)
    offsets.append(table_size + len(data))
    body = b"".join(struct.pack("<H", o) for o in offsets) + data
    return head(len(body), kind, full_w, full_h, width, len(rows), 0, top) + body


def record_seeds():
    t = "fuzz_frame_decoder"
    out(t, "type0.rec", head(1024, 0, 32, 32, 32, 32) + bytes(i % 251 for i in range(1024)))
    rows = [[0, 0, 9, 9, 9, 1, 1], [5, 200, 201, 0, 0, 0, 4], [0] * 7]
    out(t, "type1.rec", type1(rows, 10, 8, 2, 3))
    out(t, "type1-empty.rec", head(0, 1, 4, 4, 4, 0, 0, 4))
    wide = [[(x * 5) % 13 for x in range(64)], [0] * 20 + [9] * 44]
    out(t, "type2.rec", blocks(2, wide, 64, 3, 1))
    out(t, "type3.rec", blocks(3, wide, 64, 2, 0))
    out(t, "type3-empty.rec", head(2, 3, 32, 5, 32, 0, 0, 5) + struct.pack("<H", 2))
    out(t, "type1-any-index-runs.rec", type1_any_index_runs())


def type1_any_index_runs():
    """Runs of any palette index (code 52, 254), as other tools write them; then a raw pixel."""
    row = bytes((52, 2, 254, 1, 255, 0, 9))
    return head(4 + len(row), 1, 6, 1, 6, 1) + struct.pack("<I", 4) + row


def shared_large_record(width, height):
    """One type-1 record of width x height pixels of index 1 whose rows all share one row of data:
    a few kilobytes that decode to width * height bytes."""
    row = b"".join(bytes((1, 255)) for _ in range(width // 256))
    if width % 256:
        row += bytes((1, width % 256 - 1))
    table = struct.pack("<I", 4 * height) * height
    return head(len(table) + len(row), 1, width, height, width, height) + table + row


# --- Encoder inputs -------------------------------------------------------------------------

def encoder_input(w, h, flags, off_x, off_y, fixed_w, fixed_h, first_w, first_h, pos, mode, pixels):
    return (bytes((w, h, flags)) + struct.pack("<hh", off_x, off_y) + bytes((fixed_w, fixed_h)) +
            struct.pack("<HH", first_w, first_h) + bytes((pos, mode)) + bytes(pixels))


def encoder_seeds():
    creature = [0] * 40 + [9, 10, 11, 12, 200, 201, 0, 0, 3, 3, 3, 5] + [0] * 30
    for t in ("fuzz_encode_type0", "fuzz_encode_type1", "fuzz_encode_type2", "fuzz_encode_type3"):
        out(t, "plain", encoder_input(0, 31, 0, 0, 0, 0, 0, 32, 32, 1, 0, range(256)))
        out(t, "low-indices", encoder_input(3, 9, 0, 5, -3, 0, 0, 40, 12, 2, 1, range(64)))
        out(t, "mostly-clear", encoder_input(1, 20, 4, 0, 0, 0, 0, 64, 21, 3, 6, creature))
        out(t, "shadow-border", encoder_input(2, 24, 7, -7, 11, 0, 0, 70, 25, 4, 6, creature))
        out(t, "fixed-size", encoder_input(4, 30, 8, 0, 0, 20, 12, 100, 31, 5, 2, creature * 3))
        out(t, "transparent", encoder_input(0, 5, 0, 0, 0, 0, 0, 32, 6, 1, 0, [0]))


# --- DEF files ------------------------------------------------------------------------------

def defile(def_type, width, height, groups):
    """groups: list of (id, [(name, record bytes)])."""
    frames = sum(len(g[1]) for g in groups)
    first = 784 + 16 * len(groups) + 17 * frames
    palette = b"".join(bytes((i, (i * 3) % 256, 255 - i)) for i in range(256))
    out = struct.pack("<IIII", def_type, width, height, len(groups)) + palette
    offset = first
    records = b""
    for gid, items in groups:
        out += struct.pack("<IIII", gid, len(items), 0, 0)
        for name, _ in items:
            out += name.encode("latin-1")[:13].ljust(13, b"\0")
        for _, rec in items:
            out += struct.pack("<I", offset)
            offset += len(rec)
            records += rec
    return out + records


def def_seeds():
    t = "fuzz_def_reader"
    tile = head(1024, 0, 32, 32, 32, 32) + bytes(i % 7 for i in range(1024))
    rows = [[0, 0, 9, 9, 9, 1, 1], [5, 200, 201, 0, 0, 0, 4], [0] * 7]
    t1 = type1(rows, 10, 8, 2, 3)
    wide = [[(x * 5) % 13 for x in range(64)], [0] * 20 + [9] * 44]
    out(t, "terrain.def", defile(0x42, 32, 32, [(0, [("tile01.pcx", tile), ("tile02.pcx", tile)])]))
    out(t, "creature.def", defile(0x42, 10, 8, [(0, [("walk01.pcx", t1), ("walk02.pcx", t1)]),
                                                (1, [("\xcd\xcd\xcdwalk1.pcx", t1)])]))
    out(t, "roads.def", defile(0x46, 64, 3, [(5, [("road.pcx", blocks(2, wide, 64, 3, 1))])]))
    out(t, "object.def", defile(0x43, 64, 2, [(0, [("obj.pcx", blocks(3, wide, 64, 2, 0))]), (7, [])]))
    out(t, "empty.def", defile(0x47, 0, 0, []))
    # Ten frames sharing one record of a 65535 x 4096 picture, in 18 KB: decoded frame by frame
    # and kept, they take 2.6 GB; a reader that decodes one at a time needs one frame's memory.
    big = shared_large_record(65535, 4096)
    first = 784 + 16 + 17 * 10
    shared = struct.pack("<IIII", 0x42, 65535, 4096, 1) + bytes(768) + struct.pack("<IIII", 0, 10, 0, 0)
    shared += b"".join((b"large%02d.pcx" % i).ljust(13, b"\0") for i in range(10))
    shared += struct.pack("<I", first) * 10 + big
    out(t, "shared-large-record.def", shared)
    out(t, "any-index-runs.def", defile(0x42, 6, 1, [(0, [("runs.pcx", type1_any_index_runs())])]))


# --- DefList projects -----------------------------------------------------------------------

HEADER = ["0", "7", "Temp.def", "FALSE", "FALSE", "TRUE", "450", "400", "", "14", "FALSE", "TRUE",
          "FALSE", "-175", "0"]


def deflist(lines, variant=0, header=HEADER, eol="\r\n"):
    """variant 0 the current file type, 1 the old one; bit 1 asks for a BMP folder."""
    body = "".join(line + eol for line in ((header if not variant & 1 else []) + lines))
    return bytes((variant,)) + body.encode("latin-1")


def deflist_seeds():
    t = "fuzz_deflist_loader"
    frames = ["C:\\mods\\knight\\walk01.bmp", "C:\\mods\\knight\\walk02.bmp  1+",
              "/home/ann/knight/attack01.bmp  7+", "attack02.bmp+", "  15+", "relative.BMP  3+"]
    out(t, "current", deflist(frames))
    out(t, "old-variant", deflist(frames[:3], variant=1))
    out(t, "bmp-folder", deflist(frames, variant=2))
    out(t, "lf-only", deflist(frames[:2], eol="\n"))
    out(t, "header-only", deflist([]))
    out(t, "bad-number", deflist(frames[:1], header=["x"] + HEADER[1:]))
    out(t, "ids", deflist(["a.bmp  255+", "b.bmp 300+", "c.bmp 1234+", "d.bmp  100+", "  200+"]))


# --- Compile runs ---------------------------------------------------------------------------

def compile_input(type_item, formats, monster, flags, fixed=(0, 0), offsets=(0, 0), mask=b"", ids=b"",
                  entries=b""):
    return (bytes((type_item, formats, monster, flags) + fixed + offsets) + bytes((len(mask),)) + mask +
            bytes((len(ids),)) + ids + entries)


def drawn(w, h, fill, pixels=b""):
    return bytes((1, w, h, fill, len(pixels))) + pixels


def compile_seeds():
    t = "fuzz_compile"
    creature = bytes([0] * 20 + [9, 10, 200, 3, 3, 0, 0, 44] * 4)
    frames = drawn(20, 12, 255, creature) + drawn(20, 12, 255, creature[::-1]) + b"\x00"
    out(t, "type1-two-groups", compile_input(0, 7, 15, 0, entries=frames + frames))
    out(t, "type1-shadow-fixed", compile_input(0, 7, 3, 1 | 2 | 4, fixed=(16, 10), entries=frames * 3))
    out(t, "type0-tiles", compile_input(3, 4, 15, 0, entries=drawn(0x80, 0x80, 7) * 3 + b"\x00"))
    out(t, "type2-roads", compile_input(1, 3, 15, 8 | 16, offsets=(5, 203),
                                        entries=drawn(0x81, 10, 255, creature) + b"\x00"))
    out(t, "type3-objects", compile_input(2, 5, 15, 1, entries=drawn(0x80, 0x80, 255, creature) * 2 + b"\x00"))
    out(t, "custom-ids", compile_input(0, 7, 14, 0, ids=bytes((5, 9, 200)), entries=frames * 3))
    out(t, "mask", compile_input(0, 7, 15, 0, mask=b"ab", entries=frames))
    raw = bmp(5, 3)
    out(t, "raw-bmp", compile_input(0, 2, 15, 32 | 64,
                                    entries=bytes((2, len(raw) & 255, len(raw) >> 8)) + raw + b"\x00"))
    big = drawn(0x40, 0x40, 255, bytes(range(8, 256)))
    out(t, "large-records", compile_input(0, 7, 15, 128, entries=frames[:-1] + big + frames[:-1] + big + b"\x00"))
    out(t, "missing-frame", compile_input(0, 7, 15, 0, entries=frames[:-1] + b"\x03\x00"))


# --- .aseprite files and sprite sheets ------------------------------------------------------

def ase_chunk(kind, data):
    return struct.pack("<IH", len(data) + 6, kind) + data


def ase_string(text):
    data = text.encode("utf-8")
    return struct.pack("<H", len(data)) + data


def ase_layer(name, flags=1, kind=0, level=0, blend=0, opacity=255):
    return ase_chunk(0x2004, struct.pack("<HHHHHHB3x", flags, kind, level, 0, 0, blend, opacity) + ase_string(name))


def ase_cel(layer, x, y, w, h, pixels, kind=2, opacity=255, link=0):
    head = struct.pack("<HhhBHh5x", layer, x, y, opacity, kind, 0)
    if kind == 1:
        return ase_chunk(0x2005, head + struct.pack("<H", link))
    data = zlib.compress(pixels) if kind == 2 else pixels
    return ase_chunk(0x2005, head + struct.pack("<HH", w, h) + data)


def ase_palette(colours):
    data = struct.pack("<III8x", len(colours), 0, len(colours) - 1)
    data += b"".join(struct.pack("<H4B", 0, *c) for c in colours)
    return ase_chunk(0x2019, data)


def ase_tags(tags):
    data = struct.pack("<H8x", len(tags))
    for start, end, direction, name in tags:
        data += struct.pack("<HHBH6x3xx", start, end, direction, 0) + ase_string(name)
    return ase_chunk(0x2018, data)


def aseprite(width, height, depth, frames, transparent=0):
    body = b""
    for chunks in frames:
        data = b"".join(chunks)
        body += struct.pack("<IHHH2xI", 16 + len(data), 0xF1FA, len(chunks), 100, len(chunks)) + data
    head = struct.pack("<IHHHHHIHIIB3xHBBhhHH", 128 + len(body), 0xA5E0, len(frames), width, height, depth, 1, 100,
                       0, 0, transparent, 256, 1, 1, 0, 0, 0, 0)
    return head + bytes(128 - len(head)) + body


def aseprite_seeds():
    t = "fuzz_aseprite_reader"
    palette = ase_palette([(i, 255 - i, i // 2, 255) for i in range(16)])
    indexed = bytes((x + y) % 16 for y in range(6) for x in range(5))
    out(t, "indexed-tags.aseprite", aseprite(8, 8, 8, [
        [palette, ase_layer("back"), ase_layer("_guide"), ase_layer("hidden", flags=0),
         ase_tags([(0, 1, 0, "Moving"), (1, 2, 2, "2")]), ase_cel(0, -1, 2, 5, 6, indexed)],
        [ase_cel(0, 0, 0, 0, 0, b"", kind=1, link=0), ase_cel(1, 1, 1, 5, 6, indexed, kind=0)],
        [ase_cel(0, 3, 3, 5, 6, indexed, opacity=100)],
    ], transparent=3))
    rgba = bytes(v for i in range(4 * 4) for v in (i * 16, 255 - i * 16, 7, 255 if i % 3 else 0))
    out(t, "rgba-opacity.aseprite", aseprite(4, 4, 32, [
        [ase_layer("a"), ase_layer("b", opacity=128), ase_cel(0, 0, 0, 4, 4, rgba), ase_cel(1, 1, 1, 4, 4, rgba)],
    ]))
    grey = bytes(v for i in range(9) for v in (i * 28, 255))
    out(t, "grey-group.aseprite", aseprite(3, 3, 16, [
        [ase_layer("group", kind=1), ase_layer("inside", level=1), ase_cel(1, 0, 0, 3, 3, grey)],
        [ase_cel(1, 0, 0, 3, 3, grey)],
    ]))
    out(t, "blend-refused.aseprite", aseprite(2, 2, 32, [[ase_layer("glow", blend=1)]]))


def sheet_seeds():
    t = "fuzz_sprite_sheet"
    out(t, "hash.json", b'{"frames": {"b": {"frame": {"x": 0, "y": 0, "w": 2, "h": 3}, "rotated": true, '
        b'"trimmed": true, "spriteSourceSize": {"x": 1, "y": 0, "w": 2, "h": 3}, "sourceSize": {"w": 4, "h": 4}},'
        b' "a": {"frame": {"x": 3, "y": 0, "w": 1, "h": 1}}},'
        b' "meta": {"image": "sheet.png", "size": {"w": 4, "h": 4},'
        b' "frameTags": [{"name": "Moving", "from": 0, "to": 1, "direction": "pingpong"}]}}')
    out(t, "array.json", b'{"frames": [{"filename": "walk 0", "frame": {"x": 0, "y": 0, "w": 4, "h": 4}, '
        b'"rotated": false, "trimmed": false, "spriteSourceSize": {"x": 0, "y": 0, "w": 4, "h": 4}, '
        b'"sourceSize": {"w": 4, "h": 4}}], "meta": {"image": "sheet.png"}}')
    out(t, "animation.json", b'{"sequences": [{"group": 0, "frames": ["a.png"]}]}')
    # After a byte order mark, numbers whole only in their digits, parts the sheet does not read.
    out(t, "bom-numbers.json", b'\xef\xbb\xbf{"frames": [{"frame": {"x": 100e-2, "y": 0.0, "w": 2.5e0, "h": 1e-400}, '
        b'"layers": [{"name": "a", "opacity": 255}]}], "meta": {"image": "sheet.png", "slices": [], '
        b'"frameTags": [{"name": "t", "from": 0, "to": 0.0000000000000000001}]}}')


# --- help.txt -------------------------------------------------------------------------------

def help_seeds():
    t = "fuzz_help_text"
    out(t, "utf8-crlf.txt", "1. Привет\r\n\r\n2. text\r\n".encode("utf-8"))
    out(t, "utf8-bom.txt", b"\xef\xbb\xbf1. bom\n2. lf\n")
    out(t, "cp1251.txt", "1. Привет\r2. cr only\r".encode("cp1251"))


# --- the game's archives (.lod) ----------------------------------------------------------

def lod(entries):
    """entries: (name, content, packed); the directory, then the bytes in order."""
    records, data = b"", b""
    start = 92 + 32 * len(entries)
    for name, content, packed in entries:
        stored = zlib.compress(content) if packed else content
        records += name.ljust(16, b"\0") + struct.pack(
            "<IIII", start + len(data), len(content), 2, len(stored) if packed else 0)
        data += stored
    return b"LOD\0" + struct.pack("<II", 200, len(entries)) + bytes(80) + records + data


def lod_seeds():
    t = "fuzz_lod_archive"
    palette = bytes((i * 3) % 256 for i in range(768))
    out(t, "stored-and-packed.lod", lod([(b"A.TXT", b"abc", False), (b"PLAYERS.PAL", palette, True)]))
    out(t, "empty.lod", lod([]))


if __name__ == "__main__":
    random.seed(1)
    bmp_seeds()
    png_seeds()
    json_seeds()
    record_seeds()
    encoder_seeds()
    def_seeds()
    deflist_seeds()
    compile_seeds()
    help_seeds()
    lod_seeds()
    aseprite_seeds()
    sheet_seeds()
