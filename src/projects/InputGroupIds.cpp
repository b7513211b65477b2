#include "projects/InputGroupIds.h"

namespace spriteloom::projects {

std::vector<std::uint32_t> CountedIds(std::size_t groups, std::uint32_t first) {
    std::vector<std::uint32_t> ids;
    std::uint32_t id = first;
    for (std::size_t g = 0; g < groups; ++g, ++id) {
        if (id == 6) id = 7;
        ids.push_back(id);
    }
    return ids;
}

void SetInputGroupIds(model::Workspace& workspace, const std::vector<std::uint32_t>& ids, bool counted) {
    workspace.groupIds.fill(0);
    for (std::size_t g = 0; g < ids.size() && g < workspace.groupIds.size(); ++g)
        workspace.groupIds[g] = static_cast<std::uint8_t>(counted && g > 0 ? 0 : ids[g]);
    workspace.settings.SetItemIndex(model::Combo::MonsterType, counted ? -1 : model::MonsterTypeCustom);
}

}  // namespace spriteloom::projects
