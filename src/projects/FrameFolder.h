#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "model/Workspace.h"

namespace spriteloom::projects {

// A folder of frame pictures as an input: its BMP and PNG files (by their ending, in any case),
// in natural order ("walk2" before "walk10"). When subfolders of it hold frames, each such
// subfolder is a group, in natural order, and the frames right in the folder are refused (they
// would belong to no group); otherwise the folder is one group. A subfolder whose name starts
// with a number ("05-attack", "5_attack", "10") gives its group that id; then every group
// subfolder must, with ids of 0 to 255, each used once. Names starting with "." are skipped,
// as are subfolders without frames and folders below the group subfolders.
struct FolderGroup {
    std::filesystem::path folder;        // the folder its frames are in
    std::optional<std::uint32_t> id;     // the number its subfolder's name starts with
    std::vector<std::filesystem::path> frames;
};

struct FrameFolder {
    std::filesystem::path folder;  // as read, absolute
    std::vector<FolderGroup> groups;
};

// Whether a file is a frame by its ending: ".bmp" or ".png", in any case.
bool HasFrameEnding(const std::filesystem::path& path);

// Lists `folder` (an absolute path) as above. Raises ToolError naming the folder or the file
// at fault: a folder that cannot be listed, no frames at all, frames beside group subfolders,
// a group subfolder without a number among numbered ones, a number above 255 or used twice.
FrameFolder ReadFrameFolder(const std::filesystem::path& folder);

// The workspace a folder stands for: the window's start values (Formats $47, Type 1, every
// option off), the working folder the folder's parent, "NAME.def" there as the DEF (NAME the
// folder's name), the frames by their full paths with a separator after each group, the group
// ids (counted as the rules count them when the subfolders are not numbered or their numbers
// count the same way, else "Custom" with the numbers; "Custom" holds 22 groups), and the first
// frame's size in the fixed-size fields, as a DefList load shows it. Returns the listing.
// Raises ToolError as ReadFrameFolder does, and naming the frame when the first frame's size
// cannot be read.
FrameFolder LoadFrameFolder(model::Workspace& workspace, const std::filesystem::path& folder);

}  // namespace spriteloom::projects
