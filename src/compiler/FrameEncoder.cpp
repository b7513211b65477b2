#include "compiler/FrameEncoder.h"

#include <algorithm>
#include <string>

#include "encoders/ConverFileBMPtoPCX0.h"
#include "encoders/ConverFileBMPtoPCX1.h"
#include "encoders/ConverFileBMPtoPCX2.h"
#include "encoders/ConverFileBMPtoPCX3.h"
#include "encoders/FrameDecoder.h"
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
    if (record.size() < encoders::FrameRecordHeadSize) return;
    const encoders::FrameRecordHead head = encoders::ReadHead(record.data());
    if (head.width == 0 || head.height == 0) return;  // nothing stored: nothing to draw
    const std::string pictureSize =
        Size(static_cast<std::uint64_t>(picture.width), static_cast<std::uint64_t>(picture.height));
    if (head.width > head.fullWidth && head.height > head.fullHeight) {
        // The game takes a type-1 record whose stored area is wider and taller than its frame
        // size for one of an older layout, and reads its pixels from the wrong bytes.
        const std::string full = Size(head.fullWidth, head.fullHeight);
        throw encoders::FrameRefused(
            "the picture is " + pictureSize + " and its stored area, " + Size(head.width, head.height) +
            ", is wider and taller than the frame size its record carries, " + full +
            " (the first frame's); the game reads such a record in an older layout and misdraws it: crop the "
            "picture to no more than " + full + " in width or in height, or make the first frame larger");
    }
    // The canvas the DEF has: the fixed size where "Fixed Size:" sets it, else the first frame's.
    const std::uint64_t canvasWidth = options.fixedSize ? static_cast<std::uint32_t>(std::max(options.fixedWidth, 0))
                                                        : head.fullWidth;
    const std::uint64_t canvasHeight = options.fixedSize ? static_cast<std::uint32_t>(std::max(options.fixedHeight, 0))
                                                         : head.fullHeight;
    // The stored area's place on the canvas, the absolute offsets taken back out of the margins.
    const std::uint64_t left =
        (static_cast<std::uint32_t>(head.leftMargin) + static_cast<std::uint32_t>(options.offsetX)) & 0xFFFFFFFFu;
    const std::uint64_t top =
        (static_cast<std::uint32_t>(head.topMargin) + static_cast<std::uint32_t>(options.offsetY)) & 0xFFFFFFFFu;
    if (left + head.width <= canvasWidth && top + head.height <= canvasHeight) return;
    // The stored area reaches past the canvas; what the game draws there is its opaque pixels
    // alone (the area takes in transparent columns and a row where the bounds scan leaves them).
    const encoders::StoredPixels pixels = encoders::FindStoredPixels(record);
    if (!pixels.any || (left + pixels.right <= canvasWidth && top + pixels.bottom <= canvasHeight)) return;
    const std::string canvas = Size(canvasWidth, canvasHeight);
    // The frame size that keeps the picture whole: its opaque pixels on the canvas (none to
    // offer where absolute offsets put them left of or above it).
    const std::uint64_t wholeWidth = std::max(canvasWidth, left + pixels.right);
    const std::uint64_t wholeHeight = std::max(canvasHeight, top + pixels.bottom);
    const bool keepsWhole = wholeWidth <= 0xFFFF && wholeHeight <= 0xFFFF;
    const std::string whole = Size(wholeWidth, wholeHeight);
    std::string help;
    if (options.fixedSize) {
        help = "\"Fixed Size:\" sets that size): crop the picture to " + canvas;
        if (keepsWhole) help += ", or set \"Fixed Size:\" to " + whole + " to keep it whole";
    } else {
        help = "the first frame sets that size): crop the picture to " + canvas + ", ";
        help += keepsWhole ? "tick \"Fixed Size:\" with " + canvas + " or less to crop it, or with " + whole +
                                 " to keep it whole"
                           : "or tick \"Fixed Size:\" with " + canvas + " or less";
    }
    throw encoders::FrameRefused("the picture is " + pictureSize + " and has opaque pixels beyond the DEF's frame size " +
                                 canvas + "; the game cannot draw them (" + help + ")");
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
