#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "encoders/FrameOptions.h"
#include "imaging/IndexedImage.h"

namespace spriteloom::compiler {

// Turns one frame into its whole frame record (head and data) in the given encoding type,
// 0 to 3. Must be safe to call from several threads at once. Raises encoders::FrameRefused for
// a frame the encoding cannot hold.
using FrameEncoder = std::function<std::vector<std::uint8_t>(int encodingType, const imaging::IndexedImage& frame,
                                                             const encoders::FrameOptions& options)>;

// Refuses a record whose stored area reaches past its canvas (left + width > fullWidth or
// top + height > fullHeight, the margins taken before the absolute offsets): the game reads such
// a type-1 record as one of an older layout and draws past its surface. A type-1 frame larger
// than the first frame passes while the part beyond the first frame's size is transparent.
// `picture` is the frame given to the encoder, for the message.
void CheckRecordFitsCanvas(const std::vector<std::uint8_t>& record, const imaging::IndexedImage& picture,
                           const encoders::FrameOptions& options);

// The tool's four encoders: ConverFileBMPtoPCX0 to ConverFileBMPtoPCX3; a type-1 record is
// checked with CheckRecordFitsCanvas.
std::vector<std::uint8_t> EncodeFrame(int encodingType, const imaging::IndexedImage& frame,
                                      const encoders::FrameOptions& options);

}  // namespace spriteloom::compiler
