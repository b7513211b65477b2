#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encoders/FrameOptions.h"
#include "imaging/IndexedImage.h"
#include "model/FileIo.h"

namespace spriteloom::encoders {

// The picture a type-3 record stores, made from the frame on a copy: the map-object shadow
// when `shadow` is on (drawn on the whole picture), then the fixed-size crop when `fixedSize` is
// on. The light border does not apply to map objects. A fixed size beyond the frame limits
// raises FrameRefused.
imaging::IndexedImage PrepareType3Frame(const imaging::IndexedImage& frame, const FrameOptions& options);

// The same preparation on the picture itself.
void PrepareType3FrameInPlace(imaging::IndexedImage& picture, const FrameOptions& options);

// The type-3 coding of one block of 32 pixels into `out` (room for 48 bytes); returns the bytes
// written. Each segment is a longest stretch of one index from 0 to 6 (a run) or of indices 7
// and up (a raw segment), in pixel order.
std::size_t CodeBlockType3(const std::uint8_t* pixels, std::uint8_t* out);
// The same bytes, one pixel at a time: what the vector coder is tested against.
std::size_t CodeBlockType3ByteByByte(const std::uint8_t* pixels, std::uint8_t* out);

// The type-3 frame record (adventure-map objects) of the prepared frame: head, 16-bit block
// offset table, blocks of 32 pixels for the rows from the top to the bottom of the opaque
// bounds, with the absolute offsets subtracted from the margins. A prepared width that is not a
// multiple of 32, or table and block data that would reach 65,536 bytes, raise FrameRefused.
// The record is written into `record` (its storage reused), the frame prepared in place:
// `frame` holds the prepared picture afterwards.
void ConverFileBMPtoPCX3Into(imaging::IndexedImage& frame, const FrameOptions& options, PageBuffer& record);

}  // namespace spriteloom::encoders
