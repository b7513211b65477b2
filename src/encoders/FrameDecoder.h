#pragma once

#include <cstdint>
#include <span>

#include "encoders/FrameRecordHead.h"
#include "imaging/IndexedImage.h"

namespace spriteloom::encoders {

// One frame record read back: its head and the stored pixel area.
struct DecodedFrame {
    FrameRecordHead head;
    // head.width x head.height palette indices, top row first. The palette is left as it was
    // (all zero) unless the caller sets it.
    imaging::IndexedImage stored;
};

// Decodes one frame record: the 32-byte head, then `dataSize` bytes of offset table and pixel
// data in the encoding the head names. Bytes after the data are ignored. Every offset and
// length is checked against the record; a record that is cut short or damaged raises ToolError
// with a text saying what is wrong and where, and nothing outside `record` is read.
//
// Every record is read as the game's engine reads it, also as other tools write them:
//  - type 0: the stored rows one after the other, width x height raw pixels (this tool writes
//    tiles of 32 x 32; other tools store smaller areas);
//  - type 1: a segment code of 255 is followed by n raw pixels, any other code k is a run of n
//    pixels of index k (this tool writes runs of 0 to 7 only, and raw pixels of 8 and up);
//    rows may share their data and lie in any order;
//  - type 2: the rows follow one another from the table's first offset, each segments of the
//    stored width (a segment may cross the 32-pixel blocks; the other offsets are not read);
//  - type 3: each row starts at the offset of its first block, entry y x floor(width / 32) of
//    the table, and runs on for the stored width.
// Raw segments may hold any index, and a table need not end with the entry after the last
// block. What it refuses the engine could not draw: a segment that runs past its row, data or
// offsets outside the record, an unknown encoding type, a stored area larger than a frame.
DecodedFrame DecodeFrameRecord(std::span<const std::uint8_t> record);

// Checks a record as DecodeFrameRecord does, with the same refusals and texts, without making
// its pixels: it needs no memory for the picture, and type-1 rows that share their data are
// walked once. Returns the head.
FrameRecordHead CheckFrameRecord(std::span<const std::uint8_t> record);

// CheckFrameRecord the plain way: every segment of every row stepped through with each of its
// tests. The same results and refusals as CheckFrameRecord, which takes shorter ways where
// it can; for comparing the two.
FrameRecordHead CheckFrameRecordPlainly(std::span<const std::uint8_t> record);

// Where the pixels other than index 0 lie in a record's stored area, found without making its
// pixels (type-1 rows that share their data are walked once). The record is checked as
// CheckFrameRecord checks it.
struct StoredPixels {
    bool any = false;         // some pixel of the stored area is not 0
    bool inLastRow = false;   // its last row holds such a pixel
    std::uint32_t right = 0;  // one past the last stored column that holds one (0 when none)
    std::uint32_t bottom = 0;  // one past the last stored row that holds one (0 when none)
};
StoredPixels FindStoredPixels(std::span<const std::uint8_t> record);

// Whether a type-1 record holds a run of an index of 8 or more, which the tool's own coding never
// writes (encoders::RunCoding::Any does). False for the other encodings. The record is checked
// as CheckFrameRecord checks it.
bool HasRunsOfAnyIndex(std::span<const std::uint8_t> record);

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
