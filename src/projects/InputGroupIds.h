#pragma once

// The group ids of an input that names its groups' ids (an animation file, numbered group
// folders), as a workspace holds them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Workspace.h"

namespace spriteloom::projects {

// The group ids a compile gives groups with no monster type, counting from `first`.
std::vector<std::uint32_t> CountedIds(std::size_t groups, std::uint32_t first);

// The one rule of group ids for every input: each is 0 to 255 and no two groups share one.
// Raises ToolError with `path` as the detail naming the group (counted from 1) and its id, and
// `what` the groups ("the folder's group folders") for the message.
void CheckInputGroupIds(const std::vector<std::uint32_t>& ids, const std::string& what, const std::string& path);

// Sets the workspace's group ids to `ids` (each 0 to 255): when they count up as the tool counts
// them (`counted`), the first id alone and no monster type; else every id (22 at the most) in
// "Custom"'s table, and the monster type "Custom".
void SetInputGroupIds(model::Workspace& workspace, const std::vector<std::uint32_t>& ids, bool counted);

}  // namespace spriteloom::projects
