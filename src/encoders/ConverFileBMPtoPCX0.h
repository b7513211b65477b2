#pragma once

#include <cstdint>
#include <vector>

#include "encoders/FrameOptions.h"
#include "imaging/IndexedImage.h"
#include "model/FileIo.h"

namespace spriteloom::encoders {

// Bytes of a type-0 (terrain) record: the 32-byte head and 1024 data bytes.
inline constexpr std::size_t Type0RecordSize = 1056;

// Encoding type 0, terrain tiles: the head (dataSize 1024, type 0, 32 x 32 canvas and stored
// area, margins 0) followed by the 32 rows of 32 palette indices, top row first, every index
// stored as it is. Shadows, border, fixed size and absolute offsets do not apply. A frame that
// is not 32 x 32 pixels raises FrameRefused. The record is written into `record` (its storage
// reused).
void ConverFileBMPtoPCX0Into(const imaging::IndexedImage& frame, const FrameOptions& options, PageBuffer& record);

}  // namespace spriteloom::encoders
