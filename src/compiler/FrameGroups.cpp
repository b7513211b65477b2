/*
 * Checks that separators divide a frame list into non-empty groups, then cuts the list into those
 * groups. Both public checks share one routine and differ only in the function that finds an
 * entry's project line, which decides how much an error can tell. The split does no checking of
 * its own, so the shape check has to come before it.
 */
#include "compiler/FrameGroups.h"

#include <functional>
#include <string>

#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

// The shape check; `lineOf` gives the project's line of an entry (0 for none).
void CheckShape(const model::FrameList& frames, const std::function<int(int)>& lineOf, const std::string& project) {
    const auto& entries = frames.entries();
    const int n = frames.size();
    // "entry 1" or "entries 3 and 4" (`joint` " and " or " to "), then the lines they came from
    // when every one of them has one.
    auto where = [&](int first, int last, const char* joint) {
        const std::string named = first == last ? "entry " + std::to_string(first + 1)
                                                : "entries " + std::to_string(first + 1) + joint + std::to_string(last + 1);
        const int firstLine = lineOf(first);
        const int lastLine = lineOf(last);
        // Line numbers are given for both ends or for neither; an entry without a line, such as
        // one not read from the project, leaves just the positions.
        if (firstLine == 0 || lastLine == 0) return named;
        if (firstLine == lastLine) return named + ", line " + std::to_string(firstLine);
        return named + ", lines " + std::to_string(firstLine) + joint + std::to_string(lastLine);
    };
    auto refuse = [&](const std::string& text, int first, int last) {
        throw ToolError(text, lineOf(first) != 0 && lineOf(last) != 0 ? project : std::string());
    };
    if (n > 0 && entries[0].IsSeparator()) {
        refuse("The frame list begins with a separator (" + where(0, 0, "") +
                   "): every group needs at least one frame",
               0, 0);
    }
    // A run of separators at the very end gets its own message.
    int trailing = 0;
    while (trailing < n && entries[static_cast<std::size_t>(n - 1 - trailing)].IsSeparator()) ++trailing;
    // Stops before the closing run, so that run is reported once and as a whole: frame, separator,
    // separator gives "entries 2 to 3" from the check below, while frame, separator, separator,
    // frame stops here with "entries 2 and 3".
    for (int i = 1; i < n - trailing; ++i) {
        if (entries[static_cast<std::size_t>(i)].IsSeparator() && entries[static_cast<std::size_t>(i - 1)].IsSeparator()) {
            refuse("Two separators in a row (" + where(i - 1, i, " and ") + "): every group needs at least one frame",
                   i - 1, i);
        }
    }
    if (trailing > 1) {
        refuse("The frame list ends with " + std::to_string(trailing) + " separators (" +
                   where(n - trailing, n - 1, " to ") + "): only one may close the last group",
               n - trailing, n - 1);
    }
}

}  // namespace

void CheckListShape(const model::FrameList& frames) {
    CheckShape(frames, [](int) { return 0; }, {});
}

void CheckListShape(const model::Workspace& workspace) {
    CheckShape(workspace.frames, [&](int index) { return workspace.EntryLine(index); },
               workspace.source.file().string());
}

// A group is stored only when its separator is reached, hence the need for a closing one: frame,
// frame, separator, frame, separator gives {0, 1} and {3}.
std::vector<std::vector<int>> SplitIntoGroups(const model::FrameList& frames) {
    std::vector<std::vector<int>> groups;
    std::vector<int> current;
    for (int i = 0; i < frames.size(); ++i) {
        if (frames.entries()[static_cast<std::size_t>(i)].IsSeparator()) {
            groups.push_back(std::move(current));
            // A moved-from vector has no guaranteed content, so it is emptied before the next
            // group.
            current.clear();
        } else {
            current.push_back(i);
        }
    }
    return groups;
}

}  // namespace spriteloom::compiler
