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
    // The number of the first other group with the same id (0: none): a DEF holds each id once.
    int sameIdAs = 0;
    bool operator==(const GroupRow&) const = default;
};

// One row per separator, in list order.
std::vector<GroupRow> GroupRowsOf(const model::Workspace& workspace);

// "Group 2: id 5, Death, 7 frames"; "Group 3: id 8, no frames"; "Group 23: no id, 4 frames";
// "Group 4: id 0, 2 frames, the same id as group 1".
std::string GroupRowText(const GroupRow& row);

// The most groups that can have an id of their own: the entries of the GroupIdTable.
inline constexpr int kGroupsWithOwnId = model::GroupIdTableSize;

// Gives group `group` (0-based, in list order) the id `id` (for a creature DEF, the number of
// its animation). The ids are then the GroupIdTable's ("Custom"): with another monster type the
// table first takes the ids every group has now, so that only this group's changes. A group
// past the table's 22 entries, or a list of more groups than that, is refused (ToolError) and
// nothing changes.
void SetGroupId(model::Workspace& workspace, int group, std::uint8_t id);

}  // namespace spriteloom::compiler
