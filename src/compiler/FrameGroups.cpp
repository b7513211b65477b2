#include "compiler/FrameGroups.h"

#include <string>

#include "model/ToolError.h"

namespace spriteloom::compiler {

void CheckListShape(const model::FrameList& frames) {
    const auto& entries = frames.entries();
    const int n = frames.size();
    if (n > 0 && entries[0].IsSeparator()) {
        throw ToolError("The frame list begins with a separator (entry 1): every group needs at least one frame");
    }
    // A run of separators at the very end gets its own message.
    int trailing = 0;
    while (trailing < n && entries[static_cast<std::size_t>(n - 1 - trailing)].IsSeparator()) ++trailing;
    for (int i = 1; i < n - trailing; ++i) {
        if (entries[static_cast<std::size_t>(i)].IsSeparator() && entries[static_cast<std::size_t>(i - 1)].IsSeparator()) {
            throw ToolError("Two separators in a row (entries " + std::to_string(i) + " and " + std::to_string(i + 1) +
                            "): every group needs at least one frame");
        }
    }
    if (trailing > 1) {
        throw ToolError("The frame list ends with " + std::to_string(trailing) + " separators (entries " +
                        std::to_string(n - trailing + 1) + " to " + std::to_string(n) +
                        "): only one may close the last group");
    }
}

std::vector<std::vector<int>> SplitIntoGroups(const model::FrameList& frames) {
    std::vector<std::vector<int>> groups;
    std::vector<int> current;
    for (int i = 0; i < frames.size(); ++i) {
        if (frames.entries()[static_cast<std::size_t>(i)].IsSeparator()) {
            groups.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(i);
        }
    }
    return groups;
}

}  // namespace spriteloom::compiler
