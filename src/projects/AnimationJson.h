#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/Workspace.h"

namespace spriteloom::projects {

// The game engine's animation file, a JSON text that lists the frame pictures of every group:
//
//   {"basepath": "NAME/",
//    "sequences": [{"group": 0, "frames": ["a.png", "b.png"]}, ...],
//    "images": [{"group": 0, "frame": 1, "file": "c.png"}, ...]}
//
// Every key may be left out. A frame's file is "basepath" and the frame's name written one after
// the other (as the engine joins them), relative to the JSON's folder. "sequences" give the
// groups in file order, each with its frames (a group named twice gets the frames of both);
// "images" then put single frames at their place: frame N of group G replaces the frame there,
// or adds one at the end of the group (a new group comes after the others). The text is read as
// the engine reads it: comments and trailing commas are allowed.
struct AnimationGroup {
    std::uint32_t id = 0;
    std::vector<std::string> frames;  // as written, without the basepath
    bool operator==(const AnimationGroup&) const = default;
};

struct Animation {
    std::string basepath;
    std::vector<AnimationGroup> groups;
    bool operator==(const Animation&) const = default;
};

// Whether a path names an animation JSON by its ending (".json" in any case).
bool HasJsonEnding(const std::filesystem::path& path);

// Reads the text of an animation file. Raises ToolError with `path` as the detail for text that
// is no JSON (the parser's message, with its line and column) or a shape that is not an
// animation (a key of the wrong kind, a frame beyond the end of its group, a group without
// frames, no frames at all).
Animation ParseAnimationJson(std::string_view text, const std::string& path);

// The text of an animation file: basepath and the groups as sequences, two-space indents.
std::string AnimationJsonText(const Animation& animation);

// The workspace an animation file stands for: the window's start values (Formats $47, Type 1,
// every option off), the working folder the JSON's folder, the frame list with a separator
// after each group, the group ids (no monster type while they count as the rules count from the
// first id, else "Custom"), "STEM.def" beside the JSON as the DEF, and the first frame's size in
// the fixed-size fields, as a DefList load shows it. Raises ToolError naming the JSON for a file
// that cannot be read or parsed, and for ids a project cannot hold (ids of 0 to 255; "Custom"
// holds 22), and ToolError naming the frame when the first frame's size cannot be read.
void LoadAnimationJson(model::Workspace& workspace, const std::filesystem::path& json);

// The animation a frame list stands for: each group its frames' paths as listed, less
// `basepath` where they start with it, and its id from `ids` (in group order).
Animation AnimationOf(const model::FrameList& frames, const std::string& basepath, const std::vector<std::uint32_t>& ids);

}  // namespace spriteloom::projects
