#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Workspace.h"

namespace spriteloom::compiler {

// What a separator row of the frame list says about the group it closes, as the compile will
// make it: the group's number (from 1), its id by the monster type's rules, the creature
// animation of that id when the DEF type is $42, and its frame count.
struct GroupRow {
    int separator = 0;               // the separator's list index
    int number = 0;                  // 1-based
    std::optional<std::uint32_t> id; // none for a "Custom" group past the table's 22 entries
    std::string animation;           // empty unless the DEF type is $42 and the id names one
    int frames = 0;
    bool operator==(const GroupRow&) const = default;
};

// One row per separator, in list order.
std::vector<GroupRow> GroupRowsOf(const model::Workspace& workspace);

// "Group 2: id 5, Death, 7 frames"; "Group 3: id 8, no frames"; "Group 23: no id, 4 frames".
std::string GroupRowText(const GroupRow& row);

}  // namespace spriteloom::compiler
