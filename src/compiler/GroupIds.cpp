/*
 * Gives each group of a list its DEF id and refuses sets of ids that a DEF cannot hold. GroupIds
 * either copies the table or counts up from its first entry through ApplyGroupIdRules. It does not
 * look for ids that are too large or double; CheckGroupIds does that on the finished list.
 */
#include "compiler/GroupIds.h"

#include <string>

#include "model/Settings.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

std::uint32_t ApplyGroupIdRules(std::uint32_t c, int t) {
    // One rule at most applies per call; the result is not tested again.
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
    // Counting goes on from the changed id: with type 3 and a first id of 5 the ids are 5, 7, 8
    // and so on to 16, then 20, 21. The rules only raise an id, so counted ids do not repeat;
    // doubles come from the table of "Custom".
    for (std::size_t g = 0; g < groupCount; ++g) {
        c = ApplyGroupIdRules(c, monsterType);
        ids.push_back(c);
        ++c;
    }
    return ids;
}

void CheckGroupIds(const std::vector<std::uint32_t>& ids, int monsterType, const model::GroupIdTable& table) {
    const bool custom = monsterType == model::MonsterTypeCustom;
    for (std::size_t g = 0; g < ids.size(); ++g) {
        if (ids[g] > MaxGroupId)
            throw ToolError("Group " + std::to_string(g + 1) + " would have the id " + std::to_string(ids[g]) +
                            ", more than a group id may be (0 to 255): the ids count up from the first, " +
                            std::to_string(table[0]) + ", one per group");
        // Each group is compared with those before it, so the message names the first group that
        // repeats an id and the earlier one holding it: ids 0, 1, 0 name groups 1 and 3.
        for (std::size_t e = 0; e < g; ++e) {
            if (ids[e] != ids[g]) continue;
            throw ToolError(
                "Groups " + std::to_string(e + 1) + " and " + std::to_string(g + 1) + " would both have the id " +
                std::to_string(ids[g]) + ", and a DEF holds one group of each id" +
                (custom ? ": with the monster type \"Custom\" each group takes its id from the table that the "
                          "creature wizard or a loaded project or animation fills (entries " +
                              std::to_string(e + 1) + " and " + std::to_string(g + 1) + " are both " +
                              std::to_string(ids[g]) + "); run the wizard, load the ids, or choose a monster type"
                        : std::string()));
        }
    }
}

}  // namespace spriteloom::compiler
