#pragma once

#include <cstdint>
#include <vector>

namespace spriteloom::testing {

// `bytes` as one zlib stream, as the game's archives pack their entries.
std::vector<std::uint8_t> ZlibPacked(const std::vector<std::uint8_t>& bytes);

}  // namespace spriteloom::testing
