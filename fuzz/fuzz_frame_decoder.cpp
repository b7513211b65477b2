// The frame record decoder on arbitrary bytes: it either refuses the record with a ToolError or
// returns a stored area of the size the head gives, which CanvasOf places on the canvas. The
// check (its check-only walks and the plain one), the pixel finder and the decoder onto a canvas
// agree with it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "FuzzCheck.h"
#include "StoredPixelsByHand.h"
#include "encoders/FrameDecoder.h"
#include "imaging/BmpFile.h"
#include "model/ToolError.h"

using namespace spriteloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> record(data, size);
    // The check and the pixel finder refuse what the decoder refuses, with the same text.
    std::string checked;
    try {
        encoders::CheckFrameRecord(record);
    } catch (const ToolError& e) {
        checked = e.text();
    }
    // The check-only walks refuse what the plain walk refuses, with the same text.
    std::string plain;
    try {
        encoders::CheckFrameRecordPlainly(record);
    } catch (const ToolError& e) {
        plain = e.text();
    }
    FUZZ_CHECK(plain == checked);
    std::string found;
    encoders::StoredPixels pixels;
    try {
        pixels = encoders::FindStoredPixels(record);
    } catch (const ToolError& e) {
        found = e.text();
    }
    FUZZ_CHECK(found == checked);
    encoders::DecodedFrame frame;
    try {
        frame = encoders::DecodeFrameRecord(record);
    } catch (const ToolError& e) {
        FUZZ_CHECK(!e.text().empty());
        FUZZ_CHECK(e.text() == checked);
        return 0;
    }
    FUZZ_CHECK(checked.empty());
    const encoders::FrameRecordHead& head = frame.head;
    FUZZ_CHECK(head.encodingType <= 3);
    FUZZ_CHECK(encoders::FrameRecordHeadSize + std::size_t{head.dataSize} <= size);
    FUZZ_CHECK(static_cast<std::uint32_t>(frame.stored.width) == head.width);
    FUZZ_CHECK(static_cast<std::uint32_t>(frame.stored.height) == head.height);
    FUZZ_CHECK(frame.stored.pixels.size() ==
               static_cast<std::size_t>(frame.stored.width) * static_cast<std::size_t>(frame.stored.height));
    // Where the pixels other than 0 lie, as the pixel finder says (a large picture only costs
    // time).
    if (frame.stored.pixels.size() <= (1u << 22)) {
        const encoders::StoredPixels expected = fuzzing::StoredPixelsByHand(frame.stored);
        FUZZ_CHECK(pixels.any == expected.any && pixels.inLastRow == expected.inLastRow &&
                   pixels.right == expected.right && pixels.bottom == expected.bottom);
    }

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
    // Decoding straight onto the canvas gives the same picture.
    FUZZ_CHECK(encoders::DecodeOntoCanvas(record, head.fullWidth, head.fullHeight).pixels == canvas.pixels);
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
