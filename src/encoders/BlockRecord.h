#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encoders/FrameOptions.h"
#include "imaging/IndexedImage.h"
#include "model/FileIo.h"

namespace spriteloom::encoders {

// Frame records of types 2 and 3 store whole rows in blocks of 32 pixels, the blocks row by
// row from the top and left to right, after a table of 16-bit offsets: one per block and one
// just past the last block, each counted from the start of the table.
inline constexpr int BlockPixels = 32;

// The most bytes one block of 32 pixels can code to in either encoding (16 raw segments of one
// pixel, each followed by a run of index 0).
inline constexpr std::size_t MaxBlockBytes = 48;

// Codes the 32 pixels at `pixels` into `out`, which has room for MaxBlockBytes, and returns
// the number of bytes written.
using BlockCoder = std::size_t (*)(const std::uint8_t* pixels, std::uint8_t* out);

// Raises FrameRefused unless `width` is a multiple of 32: a block never reaches past a row.
void CheckBlockWidth(int width, std::uint32_t encodingType);

// The whole record of `picture` (already prepared) in `encodingType`: the head (width W, height
// bottom - top of the opaque bounds, margins 0 - X and top - Y), the table and the blocks of
// rows top to bottom - 1. The width must have passed CheckBlockWidth. Raises FrameRefused when
// the table and block data would reach 65,536 bytes, which 16-bit offsets cannot address. The
// record is written into `record` (its storage reused).
void EncodeBlockRecord(const imaging::IndexedImage& picture, const FrameOptions& options, std::uint32_t encodingType,
                       BlockCoder code, PageBuffer& record);

}  // namespace spriteloom::encoders
