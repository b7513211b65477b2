/*
 * Builds an 8-bit indexed .aseprite file in memory. Adding a frame stores its cel chunk, already
 * serialised, in frames_ and a matching entry in linkTargets_, so the two vectors keep the same
 * length and share the frame number as index. Bytes() then puts the palette, layer and tag chunks
 * into frame 0 and writes the sizes and counts in front of what they measure. Frames take their
 * numbers from the order they are added in, and a repeated frame can name only one added before
 * it.
 */
#include "imaging/AsepriteFileBuilder.h"

#include <algorithm>

#include "imaging/Inflate.h"
#include "model/LittleEndian.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

using model::AppendLe16;
using model::AppendLe32;

// The size field counts its own 4 bytes and the 2 of the type, so 10 bytes of data are stored with
// size 16.
void AppendChunk(std::vector<std::uint8_t>& out, std::uint16_t type, const std::vector<std::uint8_t>& data) {
    AppendLe32(out, static_cast<std::uint32_t>(data.size() + 6));
    AppendLe16(out, type);
    out.insert(out.end(), data.begin(), data.end());
}

void AppendString(std::vector<std::uint8_t>& out, const std::string& text) {
    // The length prefix has 16 bits; a longer name would be stored with a wrong length and every
    // field after it would be misread. The error carries just the first 64 bytes.
    if (text.size() > 0xFFFF) throw ToolError("A name is too long for an .aseprite file (65535 bytes at most)", text.substr(0, 64));
    AppendLe16(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// The fields every cel chunk starts with: layer 0, its place, opaque, its type, z-index 0.
std::vector<std::uint8_t> CelHead(int x, int y, std::uint16_t type) {
    std::vector<std::uint8_t> d;
    AppendLe16(d, 0);
    AppendLe16(d, static_cast<std::uint16_t>(x));
    AppendLe16(d, static_cast<std::uint16_t>(y));
    d.push_back(255);
    AppendLe16(d, type);
    AppendLe16(d, 0);
    // Five reserved bytes bring the head to 16. What follows depends on the type: width, height
    // and pixels for 0 and 2, a frame number for 1.
    d.insert(d.end(), 5, 0);
    return d;
}

}  // namespace

AsepriteFileBuilder::AsepriteFileBuilder(int width, int height, const BmpPalette& palette)
    : width_(width), height_(height), palette_(palette) {}

void AsepriteFileBuilder::AddFrame(const IndexedImage& picture) {
    // The cel: the box of the pixels other than 0.
    int x0 = picture.width, y0 = picture.height, x1 = 0, y1 = 0;
    // The box is half-open and starts inside out, so a picture of zeros alone leaves x0 >= x1. A
    // single pixel at (3, 5) gives x0 = 3, x1 = 4, y0 = 5, y1 = 6.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y) != 0) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
            }
    std::vector<std::uint8_t> chunks;
    if (x0 < x1) {
        std::vector<std::uint8_t> pixels;
        pixels.reserve(static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(y1 - y0));
        for (int y = y0; y < y1; ++y) {
            const auto row = picture.row(y);
            pixels.insert(pixels.end(), row.begin() + x0, row.begin() + x1);
        }
        // The cel type must agree with the bytes stored: 2 when there is a packed result, 0 with
        // the plain rows otherwise.
        const std::optional<std::vector<std::uint8_t>> packed = DeflateBytes(pixels);
        std::vector<std::uint8_t> cel = CelHead(x0, y0, packed ? 2 : 0);
        AppendLe16(cel, static_cast<std::uint32_t>(x1 - x0));
        AppendLe16(cel, static_cast<std::uint32_t>(y1 - y0));
        const std::vector<std::uint8_t>& data = packed ? *packed : pixels;
        cel.insert(cel.end(), data.begin(), data.end());
        AppendChunk(chunks, 0x2005, cel);
    }
    // Must run before the frame is appended, while frames() is still this frame's own number.
    // UINT32_MAX marks a frame without a cel, which nothing can link to.
    linkTargets_.push_back(x0 < x1 ? frames() : UINT32_MAX);
    frames_.push_back(std::move(chunks));
}

void AsepriteFileBuilder::AddRepeatedFrame(std::uint32_t earlier) {
    // Copying the resolved target keeps links from chaining: if frame 2 repeats 0 and frame 3
    // repeats 2, frame 3 links straight to 0. A frame not yet added makes at() throw
    // std::out_of_range.
    const std::uint32_t target = linkTargets_.at(earlier);
    std::vector<std::uint8_t> chunks;
    if (target != UINT32_MAX) {
        std::vector<std::uint8_t> cel = CelHead(0, 0, 1);
        // The target fits 16 bits in any file Bytes() lets through, as it refuses more than 65535
        // frames.
        AppendLe16(cel, target);
        AppendChunk(chunks, 0x2005, cel);
    }
    linkTargets_.push_back(target);
    frames_.push_back(std::move(chunks));
}

// The caller keeps from <= to and both within the frames finally added; ParseAseprite refuses a
// tag past the frames.
void AsepriteFileBuilder::AddTag(std::uint32_t from, std::uint32_t to, const std::string& name) {
    tags_.push_back({from, to, name});
}

std::vector<std::uint8_t> AsepriteFileBuilder::Bytes() const {
    // Both counts are stored in 16-bit fields.
    if (frames_.size() > 0xFFFF || tags_.size() > 0xFFFF)
        throw ToolError("An .aseprite file holds 65535 frames and tags at the most; this one would have " +
                        std::to_string(frames_.size()) + " frames and " + std::to_string(tags_.size()) + " tags");
    std::vector<std::uint8_t> first;  // the first frame's own chunks: palette, layer, tags
    std::uint32_t firstChunks = 0;
    {
        std::vector<std::uint8_t> p;
        // The number of entries, then the first and last index they replace.
        AppendLe32(p, 256);
        AppendLe32(p, 0);
        AppendLe32(p, 255);
        p.insert(p.end(), 8, 0);
        for (int i = 0; i < 256; ++i) {
            AppendLe16(p, 0);
            // palette_ is in BMP order (blue, green, red, unused), while the chunk wants red,
            // green, blue, alpha.
            p.push_back(palette_[4 * i + 2]);
            p.push_back(palette_[4 * i + 1]);
            p.push_back(palette_[4 * i + 0]);
            p.push_back(255);
        }
        AppendChunk(first, 0x2019, p);
        std::vector<std::uint8_t> layer;
        AppendLe16(layer, 1 | 2);  // visible, editable
        // Type 0 (image), child level 0, two default sizes that readers ignore, and blend mode 0
        // (normal).
        AppendLe16(layer, 0);
        AppendLe16(layer, 0);
        AppendLe16(layer, 0);
        AppendLe16(layer, 0);
        AppendLe16(layer, 0);
        layer.push_back(255);
        layer.insert(layer.end(), 3, 0);
        AppendString(layer, "frames");
        AppendChunk(first, 0x2004, layer);
        firstChunks = 2;
        if (!tags_.empty()) {
            std::vector<std::uint8_t> t;
            AppendLe16(t, static_cast<std::uint32_t>(tags_.size()));
            t.insert(t.end(), 8, 0);
            for (const Tag& tag : tags_) {
                AppendLe16(t, tag.from);
                AppendLe16(t, tag.to);
                t.push_back(0);
                AppendLe16(t, 1);  // played once
                t.insert(t.end(), 6 + 3 + 1, 0);
                AppendString(t, tag.name);
            }
            AppendChunk(first, 0x2018, t);
            ++firstChunks;
        }
    }
    std::vector<std::uint8_t> body;
    for (std::size_t f = 0; f < frames_.size(); ++f) {
        const std::vector<std::uint8_t>& chunks = frames_[f];
        // A frame has at most one chunk of its own, the cel. Storing a second one in frames_ would
        // need a real count here.
        std::uint32_t count = chunks.empty() ? 0 : 1;
        // 16 is the frame header written below, which the frame's size includes.
        std::size_t size = 16 + chunks.size();
        if (f == 0) {
            count += firstChunks;
            size += first.size();
        }
        AppendLe32(body, static_cast<std::uint32_t>(size));
        AppendLe16(body, 0xF1FA);
        AppendLe16(body, count);
        AppendLe16(body, 100);  // milliseconds a frame stays
        body.insert(body.end(), 2, 0);
        // The chunk count again, in the newer 32-bit field; it is at most 4 (palette, layer, tags,
        // cel), so the two agree.
        AppendLe32(body, count);
        if (f == 0) body.insert(body.end(), first.begin(), first.end());
        body.insert(body.end(), chunks.begin(), chunks.end());
    }
    std::vector<std::uint8_t> out;
    AppendLe32(out, static_cast<std::uint32_t>(128 + body.size()));
    AppendLe16(out, 0xA5E0);
    AppendLe16(out, static_cast<std::uint32_t>(frames_.size()));
    AppendLe16(out, static_cast<std::uint32_t>(width_));
    AppendLe16(out, static_cast<std::uint32_t>(height_));
    AppendLe16(out, 8);
    AppendLe32(out, 1);  // the layer's opacity is valid
    AppendLe16(out, 100);
    AppendLe32(out, 0);
    AppendLe32(out, 0);
    out.push_back(0);  // index 0 is transparent
    out.insert(out.end(), 3, 0);
    AppendLe16(out, 256);
    out.push_back(1);
    out.push_back(1);
    // The 36 bytes before this and these 92 make up the 128-byte header already counted in the
    // file size.
    out.insert(out.end(), 2 + 2 + 2 + 2 + 84, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace spriteloom::imaging
