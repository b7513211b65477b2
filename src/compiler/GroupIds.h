#pragma once

#include <cstdint>
#include <vector>

#include "model/GroupIdTable.h"

namespace spriteloom::compiler {

// The id rules for every monster type but "Custom" (t is the item index of "Type of monster",
// -1 for none), tested in this order on the current id c: 6 becomes 7; for t 2 to 5, 17
// becomes 20; for t 7 to 10, 14 becomes 20; for t 12 and 13, 14 becomes 17.
std::uint32_t ApplyGroupIdRules(std::uint32_t c, int monsterType);

// The ids of `groupCount` groups in list order. With "Custom" they are the table's entries as
// they stand; more groups than the table holds are refused (ToolError). Otherwise the first id
// is table entry 0 and each next id counts on from the one before, both passed through the
// rules.
std::vector<std::uint32_t> GroupIds(std::size_t groupCount, int monsterType, const model::GroupIdTable& table);

// The largest group id of any input.
inline constexpr std::uint32_t MaxGroupId = 255;

// Refuses ids that no DEF should hold, whatever the face or input they came from: an id past
// MaxGroupId (the counting ran past it), or two groups of one id (the table of "Custom" as the
// window leaves it without the wizard). Raises ToolError naming the groups (counted from 1) and
// where their ids came from.
void CheckGroupIds(const std::vector<std::uint32_t>& ids, int monsterType, const model::GroupIdTable& table);

}  // namespace spriteloom::compiler
