#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "compiler/CompileDef.h"

namespace spriteloom::compiler {

// A size as a person reads it: "780 bytes", "12.3 KB", "14.0 MB" (units of 1024).
std::string SizeText(std::uint64_t bytes);

// A run's time: "420 ms" (at least 1 ms) below a second, "2.35 s", "12.0 s".
std::string DurationText(std::chrono::steady_clock::duration elapsed);

// What a compile that went through wrote, in one line: "Wrote /art/zealot.def: 14.0 MB,
// 22 groups, 264 frames in 420 ms".
std::string CompileSummaryText(const CompileResult& result);

// The warning after a compile whose fixed size cut away a part of some frames' pictures, naming
// the size and the first three frames with their own sizes: "The fixed size 64 x 64 cut away a
// part of the picture of 3 frames: frame 1 (walk01.bmp, 450 x 400), ...". A crop of a
// transparent edge is no such cut and is not named.
std::string CropWarningText(const CompileResult& result);

// The note on the 32-bit BI_RGB BMP frames whose fourth byte `rule` decided, naming the first
// three: "32-bit BMP without an alpha mask, fourth byte taken as alpha (it is not 0 everywhere):
// 1 frame, frame 2 (walk2.bmp)", or "... taken as unused (it is 0 everywhere; the picture is
// opaque): ...". Empty when no frame was decided so.
std::string FourthByteText(const CompileResult& result, imaging::FourthByte rule);

}  // namespace spriteloom::compiler
