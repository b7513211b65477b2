#pragma once

#include <array>
#include <cstdint>

namespace spriteloom::model {

// One group id per frame group in list order, for the monster type "Custom". All 0 at start and
// after "New"; filled by the creature wizard and the DefList loader.
inline constexpr int GroupIdTableSize = 22;
using GroupIdTable = std::array<std::uint8_t, GroupIdTableSize>;

}  // namespace spriteloom::model
