#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace spriteloom::projects {

// Whether a file is a project the window loads (a DefList, ".h3l" in any case).
bool IsProjectFile(const std::filesystem::path& file);

// What files dropped on the frame list do: a drop that holds a project loads the first one and
// adds nothing; any other drop adds its files (in the order dropped, folders left out) as
// "ADD File" adds them.
struct DroppedFiles {
    std::optional<std::filesystem::path> project;
    std::vector<std::string> frames;
};
DroppedFiles SortDroppedFiles(const std::vector<std::filesystem::path>& dropped);

}  // namespace spriteloom::projects
