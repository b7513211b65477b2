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
// Accepted as well, since other tools write them: type-1 raw segments holding indices below 8,
// type-2/3 raw segments holding indices 0 to 6, block offsets that do not follow each other
// back to back, a type-2/3 table without the closing entry after the block offsets, and
// type-2/3 frames whose width is not a multiple of 32 (the pixels that the
// last block of a row covers past the width are dropped).
DecodedFrame DecodeFrameRecord(std::span<const std::uint8_t> record);

// The frame on its canvas: fullWidth x fullHeight pixels of index 0, with the stored area placed
// at (leftMargin, topMargin). Whatever of the stored area falls outside the canvas is clipped.
// The palette is the stored image's.
imaging::IndexedImage CanvasOf(const DecodedFrame& frame);

}  // namespace spriteloom::encoders
