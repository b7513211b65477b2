/*
 * Turns an AseDocument into file bytes from the inside out, since each size field comes before the
 * data it measures. AsepriteBytes gathers one frame's chunks, sums their lengths for the frame
 * header, and joins the frames into a body whose length then goes into the file header. CelData
 * fills the cel chunks and calls StoredZlib for compressed pixels that have no ready-made stream.
 * Values from the document are not checked against each other, so a test can describe an
 * inconsistent file.
 */
#include "support/AsepriteWriter.h"

#include "model/LittleEndian.h"

namespace spriteloom::testing {

namespace {

using model::AppendLe16;
using model::AppendLe32;

// The length prefix is 16 bits and counts bytes, not characters; no terminator follows.
void AppendString(std::vector<std::uint8_t>& out, const std::string& text) {
    AppendLe16(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void AppendZeros(std::vector<std::uint8_t>& out, std::size_t n) { out.insert(out.end(), n, 0); }

// The size field counts itself and the type as well as the data: 4 + 2 bytes, so 3 bytes of data
// give a size of 9.
std::vector<std::uint8_t> Chunk(std::uint16_t type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> chunk;
    AppendLe32(chunk, static_cast<std::uint32_t>(data.size() + 6));
    AppendLe16(chunk, type);
    chunk.insert(chunk.end(), data.begin(), data.end());
    return chunk;
}

std::vector<std::uint8_t> CelData(const AseCel& cel) {
    std::vector<std::uint8_t> d;
    AppendLe16(d, cel.layer);
    // Negative positions keep their two's complement bits: -1 is written as 0xFFFF.
    AppendLe16(d, static_cast<std::uint16_t>(cel.x));
    AppendLe16(d, static_cast<std::uint16_t>(cel.y));
    d.push_back(cel.opacity);
    AppendLe16(d, cel.type);
    AppendLe16(d, static_cast<std::uint16_t>(cel.zIndex));
    AppendZeros(d, 5);
    // A linked cel ends after the frame number; it has no size or pixels of its own.
    if (cel.type == 1) {
        AppendLe16(d, cel.linkedFrame);
        return d;
    }
    AppendLe16(d, cel.width);
    AppendLe16(d, cel.height);
    // Only type 2 is compressed; any other type gets its pixels as they are. A non-empty `packed`
    // goes out untouched, which lets a test supply a stream that does not match `pixels`.
    const std::vector<std::uint8_t> pixels =
        cel.type != 2 ? cel.pixels : (cel.packed.empty() ? StoredZlib(cel.pixels) : cel.packed);
    d.insert(d.end(), pixels.begin(), pixels.end());
    return d;
}

}  // namespace

std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t at = 0;
    // A stored block's length field has 16 bits, so longer input is split: 70000 bytes become a
    // block of 65535 with flag 0 and a last one of 4465 with flag 1. The loop tests at its end
    // because empty input still needs one final block, of length 0.
    do {
        const std::size_t n = std::min<std::size_t>(65535, bytes.size() - at);
        z.push_back(at + n == bytes.size() ? 1 : 0);
        AppendLe16(z, static_cast<std::uint32_t>(n));
        // Deflate wants the length's one's complement after it; the mask keeps the low 16 bits, so
        // length 0 gives 0xFFFF.
        AppendLe16(z, static_cast<std::uint32_t>(~n & 0xFFFF));
        z.insert(z.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < bytes.size());
    // Adler-32 over the uncompressed bytes. The single byte 1 gives a = 2 and b = 2, hence
    // 0x00020002.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = b << 16 | a;
    // The checksum goes high byte first, unlike the little-endian lengths above.
    for (int shift = 24; shift >= 0; shift -= 8) z.push_back(static_cast<std::uint8_t>(adler >> shift));
    return z;
}

std::vector<std::uint8_t> AsepriteBytes(const AseDocument& document) {
    std::vector<std::uint8_t> body;
    for (std::size_t f = 0; f < document.frames.size(); ++f) {
        std::vector<std::vector<std::uint8_t>> chunks;
        // Everything that belongs to the whole document goes into frame 0, ahead of its cels. With
        // no frames there is no place for it, and only the file header is written.
        if (f == 0) {
            if (document.extras) {
                std::vector<std::uint8_t> profile;
                AppendLe16(profile, 1);
                AppendLe16(profile, 0);
                AppendLe32(profile, 0);
                AppendZeros(profile, 8);
                chunks.push_back(Chunk(0x2007, profile));
            }
            if (!document.palette.empty()) {
                std::vector<std::uint8_t> p;
                if (document.oldPalette) {
                    AppendLe16(p, 1);
                    p.push_back(0);
                    // The count is one byte, in which 256 colours wrap to 0; the old palette chunk
                    // defines 0 as 256.
                    p.push_back(static_cast<std::uint8_t>(document.palette.size() & 0xFF));
                    // Old entries are three bytes, so alpha is dropped.
                    for (const auto& c : document.palette) p.insert(p.end(), c.begin(), c.begin() + 3);
                    chunks.push_back(Chunk(0x0004, p));
                } else {
                    AppendLe32(p, static_cast<std::uint32_t>(document.palette.size()));
                    AppendLe32(p, 0);
                    // The first and last index are inclusive: 3 colours give 0 and 2. The check
                    // for an empty palette keeps this subtraction from wrapping.
                    AppendLe32(p, static_cast<std::uint32_t>(document.palette.size() - 1));
                    AppendZeros(p, 8);
                    for (const auto& c : document.palette) {
                        // Entry flags of 0 mean that no colour name follows the four bytes.
                        AppendLe16(p, 0);
                        p.insert(p.end(), c.begin(), c.end());
                    }
                    chunks.push_back(Chunk(0x2019, p));
                }
            }
            for (const AseLayer& layer : document.layers) {
                std::vector<std::uint8_t> l;
                AppendLe16(l, layer.flags);
                AppendLe16(l, layer.type);
                AppendLe16(l, layer.childLevel);
                AppendLe16(l, 0);
                AppendLe16(l, 0);
                AppendLe16(l, layer.blendMode);
                l.push_back(layer.opacity);
                AppendZeros(l, 3);
                AppendString(l, layer.name);
                // A tilemap layer has one more field after its name, the tileset index.
                if (layer.type == 2) AppendLe32(l, 0);
                chunks.push_back(Chunk(0x2004, l));
                // User data belongs to the chunk before it, so it must directly follow its layer.
                if (document.extras) {
                    std::vector<std::uint8_t> user;
                    AppendLe32(user, 1);
                    AppendString(user, "notes on " + layer.name);
                    chunks.push_back(Chunk(0x2020, user));
                }
            }
            if (!document.tags.empty()) {
                std::vector<std::uint8_t> t;
                AppendLe16(t, static_cast<std::uint32_t>(document.tags.size()));
                AppendZeros(t, 8);
                for (const AseTag& tag : document.tags) {
                    AppendLe16(t, tag.from);
                    AppendLe16(t, tag.to);
                    t.push_back(tag.direction);
                    AppendLe16(t, 0);
                    AppendZeros(t, 6 + 3 + 1);
                    AppendString(t, tag.name);
                }
                chunks.push_back(Chunk(0x2018, t));
            }
            if (document.extras) {
                std::vector<std::uint8_t> slice;
                AppendLe32(slice, 1);
                AppendLe32(slice, 0);
                AppendLe32(slice, 0);
                AppendString(slice, "hit box");
                // The slice's single key: from frame 0, then x, y, width and height, each 1.
                AppendLe32(slice, 0);
                for (int i = 0; i < 4; ++i) AppendLe32(slice, 1);
                chunks.push_back(Chunk(0x2022, slice));
            }
        }
        for (const AseCel& cel : document.frames[f]) chunks.push_back(Chunk(0x2005, CelData(cel)));

        std::vector<std::uint8_t> frame;
        // The frame header's own 16 bytes count towards the frame size.
        std::size_t size = 16;
        for (const auto& c : chunks) size += c.size();
        AppendLe32(frame, static_cast<std::uint32_t>(size));
        AppendLe16(frame, 0xF1FA);
        AppendLe16(frame, static_cast<std::uint32_t>(std::min<std::size_t>(chunks.size(), 0xFFFF)));
        AppendLe16(frame, 100);
        AppendZeros(frame, 2);
        // A zero here sends the reader to the 16-bit count above. Otherwise this field holds the
        // full number, even where the 16-bit one stops at 0xFFFF.
        AppendLe32(frame, document.oldChunkCount ? 0 : static_cast<std::uint32_t>(chunks.size()));
        for (const auto& c : chunks) frame.insert(frame.end(), c.begin(), c.end());
        body.insert(body.end(), frame.begin(), frame.end());
    }

    std::vector<std::uint8_t> out;
    AppendLe32(out, static_cast<std::uint32_t>(128 + body.size()));
    AppendLe16(out, 0xA5E0);
    AppendLe16(out, static_cast<std::uint32_t>(document.frames.size()));
    AppendLe16(out, document.width);
    AppendLe16(out, document.height);
    AppendLe16(out, document.depth);
    AppendLe32(out, document.flags);
    AppendLe16(out, 100);
    AppendLe32(out, 0);
    AppendLe32(out, 0);
    out.push_back(document.transparentIndex);
    AppendZeros(out, 3);
    AppendLe16(out, static_cast<std::uint32_t>(document.palette.size()));
    out.push_back(1);
    out.push_back(1);
    // These zeros bring the header to exactly 128 bytes, the amount added to the file size above.
    AppendZeros(out, 4 + 4 + 84);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace spriteloom::testing
