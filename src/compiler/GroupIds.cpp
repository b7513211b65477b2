/*
 * Numbers the groups of a list for a monster type. The "Custom" type reads ids straight from the
 * table, while the other types run a counter that ApplyGroupIdRules moves past certain ids.
 */
#include "compiler/GroupIds.h"

#include <string>

#include "model/Settings.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

std::uint32_t ApplyGroupIdRules(std::uint32_t c, int t) {
    // At most one rule fires per call, because each returns at once.
    if (c == 6) return 7;
    if (t >= 2 && t <= 5 && c == 17) return 20;
    if (t >= 7 && t <= 10 && c == 14) return 20;
    if (t >= 12 && t <= 13 && c == 14) return 17;
    return c;
}

std::vector<std::uint32_t> GroupIds(std::size_t groupCount, int monsterType, const model::GroupIdTable& table) {
    std::vector<std::uint32_t> ids;
    ids.reserve(groupCount);
    if (monsterType == model::MonsterTypeCustom) {
        if (groupCount > table.size()) {
            throw ToolError("The monster type \"Custom\" takes its group ids from a table of " +
                            std::to_string(table.size()) + ", but the list has " + std::to_string(groupCount) +
                            " groups");
        }
        for (std::size_t g = 0; g < groupCount; ++g) ids.push_back(table[g]);
        return ids;
    }
    std::uint32_t c = table[0];
    for (std::size_t g = 0; g < groupCount; ++g) {
        c = ApplyGroupIdRules(c, monsterType);
        ids.push_back(c);
        // The count goes on from the id after the rules: with entry 0 at 4, the ids run 4, 5, 7,
        // 8.
        ++c;
    }
    return ids;
}

}  // namespace spriteloom::compiler
