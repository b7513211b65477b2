/*
 * Picks the encoder for a frame by its type number and lets it write the record straight into the
 * caller's buffer. Type 1 alone is followed by a check that reads the head back out of the
 * finished record, so encoding has to come first. The copying entry point goes through the same
 * switch, so it raises the same refusals.
 */
#include "compiler/FrameEncoder.h"

#include <string>

#include "encoders/ConverFileBMPtoPCX0.h"
#include "encoders/ConverFileBMPtoPCX1.h"
#include "encoders/ConverFileBMPtoPCX2.h"
#include "encoders/ConverFileBMPtoPCX3.h"
#include "encoders/FrameRecordHead.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

std::string Size(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

void CheckRecordFitsCanvas(std::span<const std::uint8_t> record, const imaging::IndexedImage& picture,
                           const encoders::FrameOptions& options) {
    // A record shorter than a head has no margins or sizes to check, and passes.
    if (record.size() < encoders::FrameRecordHeadSize) return;
    const encoders::FrameRecordHead head = encoders::ReadHead(record.data());
    if (head.width == 0 || head.height == 0) return;  // nothing stored: nothing to draw
    // The stored area's place on the canvas, the absolute offsets taken back out of the margins.
    const std::uint64_t left = static_cast<std::uint32_t>(head.leftMargin) + static_cast<std::uint32_t>(options.offsetX);
    const std::uint64_t top = static_cast<std::uint32_t>(head.topMargin) + static_cast<std::uint32_t>(options.offsetY);
    // The margin sum wraps at 32 bits but the width is added in 64, so a negative place cannot
    // wrap back into range: a left of -3 becomes 4294967293, and with a width of 10 the right edge
    // is 4294967303, which a fullWidth of 100 refuses.
    const std::uint64_t right = (left & 0xFFFFFFFFu) + head.width;
    const std::uint64_t bottom = (top & 0xFFFFFFFFu) + head.height;
    if (right <= head.fullWidth && bottom <= head.fullHeight) return;
    const int width = picture.width;
    const int height = picture.height;
    const std::string canvas = Size(head.fullWidth, head.fullHeight);
    throw encoders::FrameRefused(
        "the picture is " + Size(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)) +
        " and reaches beyond the DEF's frame size " + canvas +
        "; the game cannot draw it (the first frame sets that size): crop the picture to " + canvas +
        (options.fixedSize ? ", or set \"Fixed Size:\" to " : ", or tick \"Fixed Size:\" with ") + canvas +
        " or less");
}

void EncodeFrame(int encodingType, imaging::IndexedImage& frame, const encoders::FrameOptions& options,
                 PageBuffer& record) {
    switch (encodingType) {
        case 0: return encoders::ConverFileBMPtoPCX0Into(frame, options, record);
        case 1:
            encoders::ConverFileBMPtoPCX1Into(frame, options, record);
            return CheckRecordFitsCanvas(record.bytes(), frame, options);
        case 2: return encoders::ConverFileBMPtoPCX2Into(frame, options, record);
        case 3: return encoders::ConverFileBMPtoPCX3Into(frame, options, record);
        default: break;
    }
    throw ToolError("There is no frame encoding type " + std::to_string(encodingType));
}

std::vector<std::uint8_t> FrameRecordOf(int encodingType, const imaging::IndexedImage& frame,
                                        const encoders::FrameOptions& options) {
    // The encoder may change the frame it is given, so it works on a copy and the caller's frame
    // stays as it was.
    imaging::IndexedImage picture = frame;
    PageBuffer record;
    EncodeFrame(encodingType, picture, options, record);
    return {record.data(), record.data() + record.size()};
}

}  // namespace spriteloom::compiler
