/*
 * Stores a terrain frame uncompressed: the size is checked, the head filled in, then the pixels
 * copied behind it in one block.
 */
#include "encoders/ConverFileBMPtoPCX0.h"

#include <cstring>
#include <string>

#include "encoders/FrameRecordHead.h"

namespace spriteloom::encoders {

namespace {
constexpr int kTile = 32;
}

void ConverFileBMPtoPCX0Into(const imaging::IndexedImage& frame, const FrameOptions&, PageBuffer& record) {
    // Tested before `record` is touched, so a refused frame leaves the buffer as it was; the
    // fixed-length copy below also relies on this size.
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
    record.ReserveEmpty(Type0RecordSize);
    record.Resize(Type0RecordSize);
    WriteHead(record.data(), head);
    // IndexedImage rows are packed top row first, which is the record's order.
    std::memcpy(record.data() + FrameRecordHeadSize, frame.pixels.data(), kTile * kTile);
}

}  // namespace spriteloom::encoders
