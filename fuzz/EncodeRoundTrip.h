#pragma once

// Encode-then-decode of arbitrary frames, shared by the fuzz_encode_type* targets. The input
// bytes make a frame and the options of a run; the frame's record, read back with the frame
// decoder, must hold exactly the stored area of the frame as the encoder prepared it, and a
// head that places it where the options say.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "encoders/FindOpaqueBounds.h"
#include "encoders/FrameDecoder.h"
#include "encoders/FrameOptions.h"
#include "imaging/IndexedImage.h"
#include "model/FileIo.h"
#include "model/ToolError.h"

namespace fuzzing {

using spriteloom::encoders::FrameOptions;
using spriteloom::imaging::IndexedImage;

// Reads the input front to back; past its end every value is 0.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
    std::span<const std::uint8_t> Rest() const { return {data_ + std::min(pos_, size_), size_ - std::min(pos_, size_)}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Frame sizes the targets try: `widthStep` 1 for any width, 32 for whole blocks of 32 pixels.
struct FrameShape {
    int widthStep = 1;
    int maxWidth = 256;
    int maxHeight = 128;
    bool fixed32 = false;  // type 0: 32 x 32 only
};

struct FuzzFrame {
    IndexedImage image;
    FrameOptions options;
};

// Layout of the input: width and height bytes, an option byte, the offsets and the first
// frame's size as 16-bit values, a pixel mode byte, then pixels (repeated to fill the frame).
inline FuzzFrame MakeFrame(const std::uint8_t* data, std::size_t size, const FrameShape& shape) {
    InputReader in(data, size);
    FuzzFrame f;
    int width = 32, height = 32;
    const std::uint8_t w = in.Byte(), h = in.Byte();
    if (!shape.fixed32) {
        const int steps = shape.maxWidth / shape.widthStep;
        width = (w % steps + 1) * shape.widthStep;
        height = h % shape.maxHeight + 1;
    }
    const std::uint8_t flags = in.Byte();
    f.options.shadow = flags & 1;
    f.options.lightBorder = flags & 2;
    f.options.marked = flags & 4;
    f.options.fixedSize = flags & 8;
    f.options.offsetX = static_cast<std::int16_t>(in.U16());
    f.options.offsetY = static_cast<std::int16_t>(in.U16());
    // 0 and sizes past the frame's too; in whole blocks where the width must be.
    f.options.fixedWidth = in.Byte() % (shape.maxWidth / shape.widthStep + 2) * shape.widthStep;
    f.options.fixedHeight = in.Byte() % (shape.maxHeight + 2);
    f.options.firstFrameWidth = in.U16();
    f.options.firstFrameHeight = in.U16();
    f.options.listPosition = in.Byte();
    const std::uint8_t mode = in.Byte();

    f.image = IndexedImage(width, height);
    for (int i = 0; i < 1024; ++i) f.image.palette[i] = static_cast<std::uint8_t>(i * 7);
    std::span<const std::uint8_t> pixels = in.Rest();
    for (std::size_t i = 0; i < f.image.pixels.size(); ++i) {
        std::uint8_t v = pixels.empty() ? 0 : pixels[i % pixels.size()];
        // Modes that favour the indices with a meaning of their own (0 transparent, 1 to 7 the
        // shadow and border classes that the encodings code as runs).
        switch (mode % 4) {
            case 1: v = v % 9; break;
            case 2: v = v < 128 ? 0 : v; break;
            case 3: v = static_cast<std::uint8_t>(v & 0x87); break;
            default: break;
        }
        // Past the bytes given, the frame is transparent unless the mode repeats them.
        if (i >= pixels.size() && mode & 4) v = 0;
        f.image.pixels[i] = v;
    }
    return f;
}

// The rows top to bottom - 1 and columns left to right - 1 of `image`.
inline IndexedImage Area(const IndexedImage& image, int left, int top, int right, int bottom) {
    IndexedImage out(right - left, bottom - top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) out.at(x - left, y - top) = image.at(x, y);
    return out;
}

inline bool SamePixels(const IndexedImage& a, const IndexedImage& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

using Encoder = std::function<void(IndexedImage&, const FrameOptions&, spriteloom::PageBuffer&)>;
using Preparer = std::function<IndexedImage(const IndexedImage&, const FrameOptions&)>;

// Encodes the frame (a refusal by FrameRefused is a fine outcome), decodes the record and checks
// it against the prepared frame.
inline void CheckRoundTrip(std::uint32_t type, const FuzzFrame& f, const Encoder& encode, const Preparer& prepare) {
    std::vector<std::uint8_t> record;
    try {
        // As the compile runs it: into a record buffer, on a picture of its own.
        IndexedImage picture = f.image;
        spriteloom::PageBuffer buffer;
        encode(picture, f.options, buffer);
        record.assign(buffer.data(), buffer.data() + buffer.size());
    } catch (const spriteloom::encoders::FrameRefused& e) {
        FUZZ_CHECK(!e.text().empty());
        return;
    }
    FUZZ_CHECK(record.size() >= spriteloom::encoders::FrameRecordHeadSize);
    spriteloom::encoders::DecodedFrame decoded = spriteloom::encoders::DecodeFrameRecord(record);
    const auto& head = decoded.head;
    FUZZ_CHECK(head.encodingType == type);
    FUZZ_CHECK(head.dataSize + spriteloom::encoders::FrameRecordHeadSize == record.size());

    if (type == 0) {
        FUZZ_CHECK(head.fullWidth == 32 && head.fullHeight == 32 && head.width == 32 && head.height == 32);
        FUZZ_CHECK(head.leftMargin == 0 && head.topMargin == 0);
        FUZZ_CHECK(SamePixels(decoded.stored, f.image));
        return;
    }

    const IndexedImage prepared = prepare(f.image, f.options);
    const spriteloom::encoders::OpaqueBounds b = spriteloom::encoders::FindOpaqueBounds(prepared);
    FUZZ_CHECK(0 <= b.left && b.left <= b.right && b.right <= prepared.width);
    FUZZ_CHECK(0 <= b.top && b.top <= b.bottom && b.bottom <= prepared.height);
    FUZZ_CHECK(head.topMargin == b.top - f.options.offsetY);
    if (type == 1) {
        FUZZ_CHECK(head.fullWidth == f.options.firstFrameWidth && head.fullHeight == f.options.firstFrameHeight);
        FUZZ_CHECK(head.leftMargin == b.left - f.options.offsetX);
        // The box, but for its transparent row below the figure where that row would lie just
        // past the canvas.
        int bottom = b.bottom;
        if (static_cast<int>(head.height) != b.bottom - b.top) {
            FUZZ_CHECK(static_cast<int>(head.height) == b.bottom - b.top - 1);
            FUZZ_CHECK(b.bottom - 1 == static_cast<int>(head.fullHeight));
            FUZZ_CHECK(SamePixels(Area(prepared, 0, b.bottom - 1, prepared.width, b.bottom),
                                  IndexedImage(prepared.width, 1)));
            bottom = b.bottom - 1;
        }
        FUZZ_CHECK(SamePixels(decoded.stored, Area(prepared, b.left, b.top, b.right, bottom)));
    } else {
        FUZZ_CHECK(head.fullWidth == static_cast<std::uint32_t>(prepared.width));
        FUZZ_CHECK(head.fullHeight == static_cast<std::uint32_t>(prepared.height));
        FUZZ_CHECK(head.leftMargin == -f.options.offsetX);
        FUZZ_CHECK(SamePixels(decoded.stored, Area(prepared, 0, b.top, prepared.width, b.bottom)));
    }
}

}  // namespace fuzzing
