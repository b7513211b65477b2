#pragma once

// The group ids of an input that names its groups' ids (an animation file, numbered group
// folders), as a workspace holds them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Workspace.h"

namespace spriteloom::projects {

// The group ids a compile gives groups with no monster type, counting from `first`.
std::vector<std::uint32_t> CountedIds(std::size_t groups, std::uint32_t first);

// Sets the workspace's group ids to `ids` (each 0 to 255): when they count up as the tool counts
// them (`counted`), the first id alone and no monster type; else every id (22 at the most) in
// "Custom"'s table, and the monster type "Custom".
void SetInputGroupIds(model::Workspace& workspace, const std::vector<std::uint32_t>& ids, bool counted);

}  // namespace spriteloom::projects
