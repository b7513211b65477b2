#pragma once

#include <cstdint>
#include <span>

#include "encoders/FrameRecordHead.h"
#include "imaging/IndexedImage.h"

namespace spriteloom::encoders {

// One frame record read back: its head and the stored pixel area.
struct DecodedFrame {
    FrameRecordHead head;
    // head.width x head.height palette indices, top row first; for type 0 the 1024 data bytes
    // as 32 x 32. The palette is left as it was (all zero) unless the caller sets it.
    imaging::IndexedImage stored;
};

// Decodes one frame record: the 32-byte head, then `dataSize` bytes of offset table and pixel
// data in the encoding the head names. Bytes after the data are ignored. Every offset and
// length is checked against the record; a record that is cut short or damaged raises ToolError
// with a text saying what is wrong and where, and nothing outside `record` is read.
//
// Every record the game's engine draws is read, also as other tools write them:
//  - type 1: a segment code of 255 is followed by n raw pixels, any other code k is a run of n
//    pixels of index k (this tool writes runs of 0 to 7 only, and raw pixels of 8 and up);
//    rows may share their data and lie in any order;
//  - types 2 and 3: raw segments holding indices 0 to 6, block offsets that do not follow each
//    other back to back, a table without the closing entry after the block offsets, and a width
//    that is not a multiple of 32 (the pixels that the last block of a row covers past the width
//    are dropped).
// What it refuses the engine could not draw: a segment that runs past its row or block, data
// or offsets outside the record, an unknown encoding type.
DecodedFrame DecodeFrameRecord(std::span<const std::uint8_t> record);

// Checks a record as DecodeFrameRecord does, with the same refusals and texts, without making
// its pixels: it needs no memory for the picture, and type-1 rows that share their data are
// walked once. Returns the head.
FrameRecordHead CheckFrameRecord(std::span<const std::uint8_t> record);

// Where the pixels other than index 0 lie in a record's stored area, found without making its
// pixels (type-1 rows that share their data are walked once). The record is checked as
// CheckFrameRecord checks it.
struct StoredPixels {
    bool any = false;         // some pixel of the stored area is not 0
    bool inLastRow = false;   // its last row holds such a pixel
    std::uint32_t right = 0;  // one past the last stored column that holds one (0 when none)
};
StoredPixels FindStoredPixels(std::span<const std::uint8_t> record);

// The frame on a canvas of `width` x `height` pixels of index 0, with the stored area placed at
// the record's margins and decoded straight onto it (no copy of the stored area is made).
// Whatever of the stored area falls outside the canvas is clipped. The record is checked as
// DecodeFrameRecord checks it, and a canvas larger than a frame can be is refused. The palette
// is left all zero.
imaging::IndexedImage DecodeOntoCanvas(std::span<const std::uint8_t> record, std::uint32_t width,
                                       std::uint32_t height);

// The frame on its canvas: fullWidth x fullHeight pixels of index 0, with the stored area placed
// at (leftMargin, topMargin). Whatever of the stored area falls outside the canvas is clipped.
// The palette is the stored image's.
imaging::IndexedImage CanvasOf(const DecodedFrame& frame);

}  // namespace spriteloom::encoders
