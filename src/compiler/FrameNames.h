#pragma once

#include <string>

#include "compiler/DefContainer.h"

namespace spriteloom::compiler {

// The name a frame gets in its group block, from its path and the mask (nameMask):
//  - base: the file name; with a mask, the mask followed by the two characters of the file
//    name that begin at 1-based position L - 5 (from position 1 when that is below 1, fewer
//    when the name is shorter), that is, the last two before a four-character extension;
//  - a base of 9, 10 or 11 characters gets 3, 2 or 1 bytes 0xCD in front, making 12;
//  - the name is the first 8 characters of that, then ".pcx", padded with zero bytes to 13.
// Characters are taken byte for byte.
FrameName MakeFrameName(const std::string& path, const std::string& mask);

}  // namespace spriteloom::compiler
