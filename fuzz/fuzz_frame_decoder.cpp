// The frame record decoder on arbitrary bytes: it either refuses the record with a ToolError or
// returns a stored area of the size the head gives, which CanvasOf places on the canvas.

#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "encoders/FrameDecoder.h"
#include "imaging/BmpFile.h"
#include "model/ToolError.h"

using namespace spriteloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    encoders::DecodedFrame frame;
    try {
        frame = encoders::DecodeFrameRecord(std::span<const std::uint8_t>(data, size));
    } catch (const ToolError& e) {
        FUZZ_CHECK(!e.text().empty());
        return 0;
    }
    const encoders::FrameRecordHead& head = frame.head;
    FUZZ_CHECK(head.encodingType <= 3);
    FUZZ_CHECK(encoders::FrameRecordHeadSize + std::size_t{head.dataSize} <= size);
    if (head.encodingType == 0) {
        FUZZ_CHECK(frame.stored.width == 32 && frame.stored.height == 32);
    } else {
        FUZZ_CHECK(static_cast<std::uint32_t>(frame.stored.width) == head.width);
        FUZZ_CHECK(static_cast<std::uint32_t>(frame.stored.height) == head.height);
    }
    FUZZ_CHECK(frame.stored.pixels.size() ==
               static_cast<std::size_t>(frame.stored.width) * static_cast<std::size_t>(frame.stored.height));

    // A canvas within the limits but of millions of pixels is only a large allocation; skipping
    // it keeps the fuzzer fast. Canvases past the limits are still tried: they must be refused.
    const std::uint64_t area = std::uint64_t{head.fullWidth} * head.fullHeight;
    const bool tooLarge = head.fullWidth > 65535 || head.fullHeight > 65535 || area > imaging::MaxFramePixelBytes;
    if (!tooLarge && area > (1u << 22)) return 0;
    imaging::IndexedImage canvas;
    try {
        canvas = encoders::CanvasOf(frame);
    } catch (const ToolError& e) {
        FUZZ_CHECK(tooLarge && !e.text().empty());
        return 0;
    }
    FUZZ_CHECK(!tooLarge);
    FUZZ_CHECK(static_cast<std::uint32_t>(canvas.width) == head.fullWidth);
    FUZZ_CHECK(static_cast<std::uint32_t>(canvas.height) == head.fullHeight);
    // Every canvas pixel inside the stored area comes from it; the rest is transparent.
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const std::int64_t sx = x - std::int64_t{head.leftMargin};
            const std::int64_t sy = y - std::int64_t{head.topMargin};
            const bool inside = sx >= 0 && sy >= 0 && sx < frame.stored.width && sy < frame.stored.height;
            FUZZ_CHECK(canvas.at(x, y) == (inside ? frame.stored.at(static_cast<int>(sx), static_cast<int>(sy)) : 0));
        }
    }
    return 0;
}
