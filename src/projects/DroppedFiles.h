#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace spriteloom::projects {

// Whether a file is a project the window loads: a DefList (".h3l" in any case), a JSON (the game
// engine's animation file or a sprite sheet, HasJsonEnding) or a layered animation file
// (".aseprite", ".ase").
bool IsProjectFile(const std::filesystem::path& file);

// Whether a file is a DEF (".def" in any case): one opens in the viewer, it is no frame.
bool IsDefFile(const std::filesystem::path& file);

// What files dropped on the frame list do: a drop that holds a project loads the first one and
// adds nothing; any other drop adds its files (in the order dropped, folders left out) as
// "ADD File" adds them, but for DEF files, which are shown.
struct DroppedFiles {
    std::optional<std::filesystem::path> project;
    std::vector<std::string> frames;
    std::vector<std::filesystem::path> defs;
};
DroppedFiles SortDroppedFiles(const std::vector<std::filesystem::path>& dropped);

}  // namespace spriteloom::projects
