#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace spriteloom::encoders {

// How a compile codes the rows of type-1 records.
//  - Tool: the tool's own coding (CodeType1Row): runs of indices 0 to 7 only. Byte-exact with
//    every DEF the tool has written; the default.
//  - Any: runs of any index where that is shorter (CodeType1RowCompact). The game's engine reads
//    a segment code other than 255 as a run of that index, so it draws both alike.
enum class RunCoding { Tool, Any };

// Codes one stored row as short as it can: runs (index, length - 1) of up to 255 pixels of any
// index but 255, raw segments (255, length - 1, the indices) of up to 255 pixels for the rest,
// the runs chosen over the row's stretches of one index so that the bytes are fewest (a raw
// segment longer than 255 pixels is counted as one while they are chosen, then cut). Never
// longer than CodeType1Row's coding, which it writes where that is not longer. `out` must hold
// MaxType1RowBytes(row.size()) bytes; returns the bytes written.
std::size_t CodeType1RowCompact(std::span<const std::uint8_t> row, std::uint8_t* out);

}  // namespace spriteloom::encoders
