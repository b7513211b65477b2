/*
 * Works out, checks and stores the group ids of an input. A list is stored either as counted, by
 * its first id alone, or with each id written out; the caller decides which and passes that choice
 * on when storing.
 */
#include "projects/InputGroupIds.h"

#include <map>

#include "model/ToolError.h"

namespace spriteloom::projects {

std::vector<std::uint32_t> CountedIds(std::size_t groups, std::uint32_t first) {
    std::vector<std::uint32_t> ids;
    std::uint32_t id = first;
    for (std::size_t g = 0; g < groups; ++g, ++id) {
        // The count never gives 6: three groups from 5 get 5, 7, 8, and a count that starts at 6
        // starts at 7 instead.
        if (id == 6) id = 7;
        ids.push_back(id);
    }
    return ids;
}

void CheckInputGroupIds(const std::vector<std::uint32_t>& ids, const std::string& what, const std::string& path) {
    // Maps each id to the index of the group that used it first, so the error can name both
    // groups, counted from 1.
    std::map<std::uint32_t, std::size_t> first;
    for (std::size_t g = 0; g < ids.size(); ++g) {
        if (ids[g] > 255)
            throw ToolError("Group " + std::to_string(g + 1) + " of " + what + " would have the id " +
                                std::to_string(ids[g]) + ", more than a group id may be (0 to 255)",
                            path);
        const auto [at, fresh] = first.emplace(ids[g], g);
        if (!fresh)
            throw ToolError("Groups " + std::to_string(at->second + 1) + " and " + std::to_string(g + 1) + " of " +
                                what + " both have the id " + std::to_string(ids[g]) +
                                "; a DEF holds one group of each id",
                            path);
    }
}

void SetInputGroupIds(model::Workspace& workspace, const std::vector<std::uint32_t>& ids, bool counted) {
    workspace.groupIds.fill(0);
    // Ids past the end of the table are dropped without an error, so a caller with a longer
    // uncounted list has to refuse it beforehand.
    for (std::size_t g = 0; g < ids.size() && g < workspace.groupIds.size(); ++g)
        workspace.groupIds[g] = static_cast<std::uint8_t>(counted && g > 0 ? 0 : ids[g]);
    workspace.settings.SetItemIndex(model::Combo::MonsterType, counted ? -1 : model::MonsterTypeCustom);
}

}  // namespace spriteloom::projects
