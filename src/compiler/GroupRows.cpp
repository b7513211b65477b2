/*
 * Describes the groups of a workspace's frame list as rows and lets one group be given its own id.
 * GroupRowsOf counts the frames up to each separator, then fills in ids, animations and doubles;
 * GroupRowText turns a row into a line of text. SetGroupId uses the same rows to count the groups,
 * and changes the workspace's id table and monster type.
 */
#include "compiler/GroupRows.h"

#include "compiler/GroupIds.h"
#include "model/ToolError.h"
#include "wizard/CreatureWizard.h"

namespace spriteloom::compiler {

std::vector<GroupRow> GroupRowsOf(const model::Workspace& workspace) {
    std::vector<GroupRow> rows;
    const auto& entries = workspace.frames.entries();
    int frames = 0;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        if (!entries[static_cast<std::size_t>(i)].IsSeparator()) {
            ++frames;
            continue;
        }
        // A separator closes the group above it, so frames after the last separator belong to no
        // row.
        rows.push_back({i, static_cast<int>(rows.size()) + 1, std::nullopt, {}, frames});
        frames = 0;
    }
    // The ids as the compile gives them; "Custom" has ids for the table's entries only.
    const model::Settings& settings = workspace.settings;
    const int monsterType = settings.monsterType.itemIndex;
    std::size_t withIds = rows.size();
    // GroupIds raises when "Custom" has more groups than table entries. Asking only for those the
    // table covers still gives every group a row: of 23 groups, the last has no id.
    if (monsterType == model::MonsterTypeCustom) withIds = std::min(withIds, workspace.groupIds.size());
    const std::vector<std::uint32_t> ids = GroupIds(withIds, monsterType, workspace.groupIds);
    const bool creature = settings.defType.itemIndex == model::kFormatsMonsters;
    for (std::size_t g = 0; g < withIds; ++g) {
        rows[g].id = ids[g];
        if (creature) rows[g].animation = wizard::CreatureAnimationName(ids[g]);
    }
    for (std::size_t g = 0; g < withIds; ++g) {
        // The search starts from the first group each time, so doubles point at each other: with
        // ids 0, 1, 0 row 1 names group 3 and row 3 names group 1.
        for (std::size_t other = 0; other < withIds; ++other) {
            if (other != g && ids[other] == ids[g]) {
                rows[g].sameIdAs = rows[other].number;
                break;
            }
        }
    }
    return rows;
}

void SetGroupId(model::Workspace& workspace, int group, std::uint8_t id) {
    const int groups = static_cast<int>(GroupRowsOf(workspace).size());
    if (group < 0 || group >= groups) throw ToolError("List index out of bounds (" + std::to_string(group) + ")");
    if (groups > kGroupsWithOwnId)
        throw ToolError("The list has " + std::to_string(groups) + " groups; only a list of at most " +
                        std::to_string(kGroupsWithOwnId) + " groups keeps an id for each group");
    model::Settings& settings = workspace.settings;
    if (settings.monsterType.itemIndex != model::MonsterTypeCustom) {
        const std::vector<std::uint32_t> ids =
            GroupIds(static_cast<std::size_t>(groups), settings.monsterType.itemIndex, workspace.groupIds);
        // A pass of its own before anything is written, so that a refusal leaves the table whole.
        // Counting up from 250, for example, a seventh group would have 256.
        for (int g = 0; g < groups; ++g) {
            if (ids[static_cast<std::size_t>(g)] > 255)
                throw ToolError("Group " + std::to_string(g + 1) + " has the id " +
                                std::to_string(ids[static_cast<std::size_t>(g)]) +
                                ", more than a project holds (0 to 255)");
        }
        for (int g = 0; g < groups; ++g)
            workspace.groupIds[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(ids[static_cast<std::size_t>(g)]);
        // Switched only after the table holds the ids in force, because from here on GroupIds
        // takes the entries as they stand.
        settings.SetItemIndex(model::Combo::MonsterType, model::MonsterTypeCustom);
    }
    // An id that another group already has is accepted here; it then shows in the rows' sameIdAs,
    // and CheckGroupIds refuses it.
    workspace.groupIds[static_cast<std::size_t>(group)] = id;
}

std::string GroupRowText(const GroupRow& row) {
    std::string text = "Group " + std::to_string(row.number) + ": ";
    // Tests whether there is an id, not its value, so id 0 is written as "id 0".
    text += row.id ? "id " + std::to_string(*row.id) : std::string("no id");
    if (!row.animation.empty()) text += ", " + row.animation;
    if (row.frames == 0) {
        text += ", no frames";
    } else {
        text += ", " + std::to_string(row.frames) + (row.frames == 1 ? " frame" : " frames");
    }
    if (row.sameIdAs > 0) text += ", the same id as group " + std::to_string(row.sameIdAs);
    return text;
}

}  // namespace spriteloom::compiler
