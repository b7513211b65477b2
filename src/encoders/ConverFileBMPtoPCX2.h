#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encoders/FrameOptions.h"
#include "imaging/IndexedImage.h"
#include "model/FileIo.h"

namespace spriteloom::encoders {

// The type-2 frame record (rivers, roads, fog of war): head, 16-bit block offset table, blocks
// of 32 pixels for the rows from the top to the bottom of the opaque bounds. The frame is coded
// as it is: no shadow, border or crop even when the options ask for them; only the absolute
// offsets apply. A width that is not a multiple of 32, or table and block data that would reach
// 65,536 bytes, raise FrameRefused. The record is written into `record` (its storage reused).
void ConverFileBMPtoPCX2Into(const imaging::IndexedImage& frame, const FrameOptions& options, PageBuffer& record);

// The type-2 coding of one block of 32 pixels into `out` (room for 48 bytes); returns the bytes
// written. Each pass takes runs of index 0, 1, ..., 6 in that fixed order, each only if the
// pixel reached holds that index, then a raw segment of everything up to the next index 0.
std::size_t CodeBlockType2(const std::uint8_t* pixels, std::uint8_t* out);

}  // namespace spriteloom::encoders
