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

// The tool's four encoders: ConverFileBMPtoPCX0 to ConverFileBMPtoPCX3.
std::vector<std::uint8_t> EncodeFrame(int encodingType, const imaging::IndexedImage& frame,
                                      const encoders::FrameOptions& options);

}  // namespace spriteloom::compiler
