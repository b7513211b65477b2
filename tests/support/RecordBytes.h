#pragma once

#include <cstdint>
#include <vector>

#include "encoders/FrameOptions.h"
#include "imaging/IndexedImage.h"

// The four encodings' records as byte vectors, for tests that look at one record: each runs the
// encoder that the compile runs (ConverFileBMPtoPCXnInto) on a copy of the frame, so the
// frame given stays as it is.
namespace spriteloom::encoders {

std::vector<std::uint8_t> ConverFileBMPtoPCX0(const imaging::IndexedImage& frame, const FrameOptions& options);
std::vector<std::uint8_t> ConverFileBMPtoPCX1(const imaging::IndexedImage& frame, const FrameOptions& options);
std::vector<std::uint8_t> ConverFileBMPtoPCX2(const imaging::IndexedImage& frame, const FrameOptions& options);
std::vector<std::uint8_t> ConverFileBMPtoPCX3(const imaging::IndexedImage& frame, const FrameOptions& options);

}  // namespace spriteloom::encoders
