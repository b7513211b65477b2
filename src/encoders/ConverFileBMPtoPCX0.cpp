#include "encoders/ConverFileBMPtoPCX0.h"

#include <cstring>
#include <string>

#include "encoders/FrameRecordHead.h"

namespace spriteloom::encoders {

namespace {
constexpr int kTile = 32;
}

std::vector<std::uint8_t> ConverFileBMPtoPCX0(const imaging::IndexedImage& frame, const FrameOptions&) {
    if (frame.width != kTile || frame.height != kTile) {
        throw FrameRefused("Terrain frames (type 0) must be 32 x 32 pixels; this one is " +
                           std::to_string(frame.width) + " x " + std::to_string(frame.height));
    }
    FrameRecordHead head;
    head.dataSize = kTile * kTile;
    head.encodingType = 0;
    head.fullWidth = kTile;
    head.fullHeight = kTile;
    head.width = kTile;
    head.height = kTile;
    std::vector<std::uint8_t> out(Type0RecordSize);
    WriteHead(out.data(), head);
    // IndexedImage rows are packed top row first, which is the record's order.
    std::memcpy(out.data() + FrameRecordHeadSize, frame.pixels.data(), kTile * kTile);
    return out;
}

}  // namespace spriteloom::encoders
