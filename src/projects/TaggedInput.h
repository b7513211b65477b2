#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "imaging/AsepriteFile.h"
#include "model/Workspace.h"

namespace spriteloom::projects {

// Inputs whose frames live inside one file and whose groups are its tags: layered animation
// files (.aseprite, .ase) and sprite sheets (a JSON and its picture). Each frame is listed by
// its reference path (imaging/FrameReference), "walk.aseprite/01.png", so the frame list, the
// preview, a saved project and the compile read it from the file itself.
//
// Tags become groups in the file's order, each with its frames as the tag plays them once
// (imaging::PlayedFrames). A tag named by a number (0 to 255) has that group id; a tag named as
// one of the 22 creature animations (the window's names, case and spaces ignored: "Mouse over",
// "mouseover") has that animation's id; when no tag names an id, the groups are counted from 0.
// A file without tags is one group of all its frames.
struct TaggedGroup {
    std::string tag;  // empty for the one group of a file without tags
    std::uint32_t id = 0;
    std::vector<std::uint32_t> frames;  // 0-based, as played
};

struct TaggedGroups {
    std::vector<TaggedGroup> groups;
    bool counted = false;  // the ids count up as the tool counts them
};

// The groups of `frameCount` frames and their tags. Raises ToolError naming `path`: frames in no
// tag while there are tags (naming them), tags of which some name an id and some do not (naming
// those that do not), an id named twice, more groups than "Custom" holds when the ids do not
// count.
TaggedGroups GroupsOfTags(const std::vector<imaging::AsepriteTag>& tags, std::uint32_t frameCount,
                          const std::string& path);

// The group id a tag's name gives, if any.
std::optional<std::uint32_t> TagGroupId(const std::string& name);

// The workspace a layered animation file stands for, as LoadAnimationJson makes one for its
// file: the window's start values, the working folder the file's folder, "STEM.def" beside it,
// the groups of its tags and the canvas's size in the fixed-size fields. Every frame is composed
// once, so that a damaged file is refused here (ToolError naming the file and the chunk).
void LoadAsepriteFile(model::Workspace& workspace, const std::filesystem::path& file);

// The same for a sprite sheet's JSON: its frames cut from its picture (each checked here), the
// first frame's source size in the fixed-size fields.
void LoadSpriteSheet(model::Workspace& workspace, const std::filesystem::path& json);

}  // namespace spriteloom::projects
