#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "encoders/FrameOptions.h"
#include "imaging/IndexedImage.h"
#include "model/FileIo.h"

namespace spriteloom::encoders {

// The picture a type-1 record stores, made from the frame on a copy: the creature shadow when
// `shadow` is on and the light border when `lightBorder` is on and the entry is `marked`
// (both drawn on the whole picture), then the fixed-size crop when `fixedSize` is on. A fixed
// size beyond the frame limits raises FrameRefused.
imaging::IndexedImage PrepareType1Frame(const imaging::IndexedImage& frame, const FrameOptions& options);

// The same preparation on the picture itself.
void PrepareType1FrameInPlace(imaging::IndexedImage& picture, const FrameOptions& options);

// Whether PrepareType1Frame changes anything for these options.
bool Type1NeedsPreparation(const FrameOptions& options);

// The most bytes CodeType1Row writes for `pixels` pixels.
constexpr std::size_t MaxType1RowBytes(std::size_t pixels) { return 3 * pixels; }

// Codes one stored row into `out`, which must hold MaxType1RowBytes(row.size()) bytes, and
// returns the bytes written. Indices 0 to 7 go as runs (index, length - 1) of at most 254
// pixels; stretches of indices 8 and up as raw segments (255, length - 1, the indices) of at
// most 255 pixels.
std::size_t CodeType1Row(std::span<const std::uint8_t> row, std::uint8_t* out);

// The ways CodeType1Row can find the segments of a row, all giving the same bytes: one byte at a
// time (the plain reference), the segment starts as bit masks found one pixel at a time, 16
// pixels a step (SSE2) or 32 (AVX2). CodeType1Row takes the fastest the processor has.
enum class RowCoder { Bytes, Plain, Sse2, Avx2 };
bool RowCoderAvailable(RowCoder coder);
// CodeType1Row with the given way (one that is not available codes byte by byte).
std::size_t CodeType1RowWith(RowCoder coder, std::span<const std::uint8_t> row, std::uint8_t* out);
// The reference: a plain loop over the bytes.
std::size_t CodeType1RowByteByByte(std::span<const std::uint8_t> row, std::uint8_t* out);

// Encoding type 1: the whole record of the prepared frame. The head holds dataSize (table plus
// rows), type 1, the first frame's size as the canvas, the opaque box as the stored area, and
// the box's left and top less the absolute offsets as the margins (the box's transparent row
// below the figure left out where it would lie just past the canvas). A table of 32-bit row
// offsets, counted from the end of the head, comes next, then the rows top to bottom. The
// record is written into `record` (its storage reused, the record built at its size in place),
// the frame prepared in place: `frame` holds the prepared picture afterwards.
void ConverFileBMPtoPCX1Into(imaging::IndexedImage& frame, const FrameOptions& options, PageBuffer& record);

}  // namespace spriteloom::encoders
