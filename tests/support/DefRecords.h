#pragma once

#include <cstdint>
#include <vector>

#include "encoders/FrameRecordHead.h"

// Frame records of a DEF written by hand, as another tool may write them: for the tests of
// readers and decoders that need a record no encoder of this tool writes.
namespace spriteloom::testing {

// A record's head: its encoding type, the full frame's size, the stored area's size and its
// margins (dataSize is set by FrameRecord).
encoders::FrameRecordHead RecordHead(std::uint32_t type, std::uint32_t fullWidth, std::uint32_t fullHeight,
                                     std::uint32_t width, std::uint32_t height, std::int32_t left = 0,
                                     std::int32_t top = 0);

// The record of `head`, its dataSize the length of `data`, followed by `data`.
std::vector<std::uint8_t> FrameRecord(encoders::FrameRecordHead head, const std::vector<std::uint8_t>& data);

// A type-1 record as another tool may write it: `rows` stored rows of `width` pixels that all
// point at one row of runs of `index` (any index), on a canvas of `fullWidth` x `fullHeight`.
// A few bytes that decode to width x rows pixels.
std::vector<std::uint8_t> SharedRowRecord(std::uint32_t fullWidth, std::uint32_t fullHeight, std::uint32_t width,
                                          std::uint32_t rows, std::uint8_t index, std::int32_t left = 0,
                                          std::int32_t top = 0);

}  // namespace spriteloom::testing
