#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace spriteloom::imaging {

// A frame that lives inside another file: frame N of a layered animation file (.aseprite, .ase)
// or of a sprite sheet's description (.json). Its path is the file's path as if the file were a
// folder, followed by the start of the file's stem, "_", the frame's number (1-based, at least
// two digits) and ".png":
//
//   /art/walk.aseprite/walk_01.png       frame 1 of walk.aseprite
//   /art/knight.json/knigh_12.png        the 12th frame the sheet's JSON lists
//
// The stem is cut so that the name before ".png" has 8 characters at most: the DEF keeps the
// first 8 characters of a frame's file name, so every frame keeps its number there
// ("walk_01.pcx", "knigh_12.pcx"), and a name mask takes the number's last two digits as it
// takes them from any frame file. The frame list shows where each frame comes from, and a
// project saves the path as it stands (it ends in ".png"). Every reader of frame files
// (imaging/FrameFile, imaging/FrameBytes) knows these paths; the file itself is read in their
// place.
struct FrameReference {
    std::filesystem::path container;  // the .aseprite, .ase or .json file
    std::uint32_t number = 0;         // 1-based
};

// The frame a path stands for, when its folder part names an existing regular file that ends in
// ".aseprite", ".ase" or ".json" (any case) and its name is the one FrameReferencePath gives
// that file and a number; nothing for any other path.
std::optional<FrameReference> ParseFrameReference(const std::filesystem::path& path);

// The same by the path's text alone, without looking at the disk: the container it would name,
// whatever (if anything) is there.
std::optional<FrameReference> FrameReferenceByName(const std::filesystem::path& path);

// The path of frame `number` (1-based) of `container`.
std::filesystem::path FrameReferencePath(const std::filesystem::path& container, std::uint32_t number);

// The file on disk that holds the frame at `path`: the container of a reference, else the path.
// (A container the calling thread holds, imaging/FrameFileContainers, is not looked at again.)
std::filesystem::path StoredFrameFile(const std::filesystem::path& path);

// Whether a path ends in ".aseprite" or ".ase" (any case).
bool HasAsepriteEnding(const std::filesystem::path& path);

}  // namespace spriteloom::imaging
