#include "compiler/GroupRows.h"

#include "compiler/GroupIds.h"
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
        rows.push_back({i, static_cast<int>(rows.size()) + 1, std::nullopt, {}, frames});
        frames = 0;
    }
    // The ids as the compile gives them; "Custom" has ids for the table's entries only.
    const model::Settings& settings = workspace.settings;
    const int monsterType = settings.monsterType.itemIndex;
    std::size_t withIds = rows.size();
    if (monsterType == model::MonsterTypeCustom) withIds = std::min(withIds, workspace.groupIds.size());
    const std::vector<std::uint32_t> ids = GroupIds(withIds, monsterType, workspace.groupIds);
    const bool creature = settings.defType.itemIndex == model::kFormatsMonsters;
    for (std::size_t g = 0; g < withIds; ++g) {
        rows[g].id = ids[g];
        if (creature) rows[g].animation = wizard::CreatureAnimationName(ids[g]);
    }
    return rows;
}

std::string GroupRowText(const GroupRow& row) {
    std::string text = "Group " + std::to_string(row.number) + ": ";
    text += row.id ? "id " + std::to_string(*row.id) : std::string("no id");
    if (!row.animation.empty()) text += ", " + row.animation;
    if (row.frames == 0) {
        text += ", no frames";
    } else {
        text += ", " + std::to_string(row.frames) + (row.frames == 1 ? " frame" : " frames");
    }
    return text;
}

}  // namespace spriteloom::compiler
