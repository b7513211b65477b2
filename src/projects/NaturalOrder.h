#pragma once

#include <string_view>

namespace spriteloom::projects {

// The order people number files in: runs of digits compare by their value, so "walk2" comes
// before "walk10" and "05-attack" before "10-fly"; letters compare without regard to case. Names
// that only differ in leading zeros or in case still have a fixed order (fewer zeros first, then
// the bytes), so sorting by it gives the same order on every system.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace spriteloom::projects
