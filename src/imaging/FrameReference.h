#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace spriteloom::imaging {

// A frame that lives inside another file: frame N of a layered animation file (.aseprite, .ase)
// or of a sprite sheet's description (.json). Its path is the file's path as if the file were a
// folder, followed by the file's stem, the frame's number (1-based, at least two digits) and
// ".png":
//
//   /art/walk.aseprite/walk01.png     frame 1 of walk.aseprite
//   /art/sheet.json/sheet12.png       the 12th frame the sheet's JSON lists
//
// So the frame list shows where each frame comes from, a project saves the path as it stands
// (it ends in ".png"), and a frame is named in the DEF as the same frame exported to a file of
// its own ("walk01.png") would be. Every reader of frame files (imaging/FrameFile, imaging/FrameBytes) knows these
// paths; the file itself is read in their place.
struct FrameReference {
    std::filesystem::path container;  // the .aseprite, .ase or .json file
    std::uint32_t number = 0;         // 1-based
};

// The frame a path stands for, when its folder part names an existing regular file that ends in
// ".aseprite", ".ase" or ".json" (any case) and its name is that file's stem, digits and ".png";
// nothing for any other path, and for a number of 0.
std::optional<FrameReference> ParseFrameReference(const std::filesystem::path& path);

// The path of frame `number` (1-based) of `container`.
std::filesystem::path FrameReferencePath(const std::filesystem::path& container, std::uint32_t number);

// The file on disk that holds the frame at `path`: the container of a reference, else the path.
std::filesystem::path StoredFrameFile(const std::filesystem::path& path);

// Whether a path ends in ".aseprite" or ".ase" (any case).
bool HasAsepriteEnding(const std::filesystem::path& path);

}  // namespace spriteloom::imaging
