#pragma once

#include <vector>

#include "model/FrameList.h"
#include "model/Workspace.h"

namespace spriteloom::compiler {

// Refuses a list whose groups are not all closed and non-empty: one that begins with a
// separator, has two separators in a row, or has more than one at its end. The ToolError names
// the entries by their 1-based positions. A list without a separator at the end passes (the
// compile run appends one).
void CheckListShape(const model::FrameList& frames);

// The same check on the workspace's list: the entries read from a project are named with their
// lines too ("(entry 1, line 16)"), and the project is the detail.
void CheckListShape(const model::Workspace& workspace);

// The frame groups of a list that passes CheckListShape and ends with a separator: for each
// group, the 0-based list indices of its frames in order.
std::vector<std::vector<int>> SplitIntoGroups(const model::FrameList& frames);

}  // namespace spriteloom::compiler
