#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "encoders/FrameOptions.h"
#include "imaging/IndexedImage.h"
#include "model/FileIo.h"

namespace spriteloom::compiler {

// Turns one frame into its whole frame record (head and data) in the given encoding type,
// 0 to 3, written into `record` (whose storage is reused from frame to frame). The frame is the
// thread's own picture of this one frame: the encoder may prepare it in place. Must be safe to
// call from several threads at once. Raises encoders::FrameRefused for a frame the encoding
// cannot hold.
using FrameEncoder = std::function<void(int encodingType, imaging::IndexedImage& frame,
                                        const encoders::FrameOptions& options, PageBuffer& record)>;

// Refuses a type-1 record the game would misdraw: one with an opaque pixel beyond the DEF's
// canvas (the fixed size where "Fixed Size:" sets it, else the first frame's size; the margins
// taken before the absolute offsets), or whose stored area is both wider and taller than the
// frame size in its head (the game then reads it as a record of an older layout). A stored area
// that reaches past the canvas with transparent pixels only (the bounds scan takes in the
// picture's whole width when nothing lies right of column 0) passes. `picture` is the picture
// the record was made from (prepared), for the message.
void CheckRecordFitsCanvas(std::span<const std::uint8_t> record, const imaging::IndexedImage& picture,
                           const encoders::FrameOptions& options);

// The tool's four encoders: ConverFileBMPtoPCX0 to ConverFileBMPtoPCX3, the frame prepared in
// place; a type-1 record is checked with CheckRecordFitsCanvas.
void EncodeFrame(int encodingType, imaging::IndexedImage& frame, const encoders::FrameOptions& options,
                 PageBuffer& record);

// The same on a copy of the frame, the record returned (tests, tools).
std::vector<std::uint8_t> FrameRecordOf(int encodingType, const imaging::IndexedImage& frame,
                                        const encoders::FrameOptions& options);

}  // namespace spriteloom::compiler
