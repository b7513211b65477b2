#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/FrameList.h"
#include "model/Workspace.h"
#include "projects/AnimationJsonNames.h"

namespace spriteloom::projects {

// The game engine's animation file, a JSON text that lists the frame pictures of every group:
//
//   {"basepath": "NAME/",
//    "sequences": [{"group": 0, "frames": ["a.png", "b.png"]}, ...],
//    "images": [{"group": 0, "frame": 1, "file": "c.png"}, ...]}
//
// It is read as the engine reads it. Every key may be left out; a "group" or "frame" left out
// is 0. A frame's file is "basepath" and the frame's name written one after the other. The
// sequences come first, in file order: each sets its group's frames, a later sequence of the
// same group replacing them. Then the images, in file order, set frame N of group G, growing the
// group as needed, so that they may come in any order; a frame that no entry gives is refused
// (naming its group and number). Groups keep the place where they first appear. Keys the engine
// does not read ("margins", "width", "height", ...) are skipped.
//
// The text is JSON with comments and trailing commas; it must be valid UTF-8 and one JSON value
// (text after it is refused, naming the line), an object gives no key twice (refused, naming
// the key and the line), and a name holds no NUL.
inline constexpr std::size_t kMaxAnimationJsonBytes = std::size_t{64} << 20;
inline constexpr std::uint64_t kMaxAnimationFrames = 1'000'000;
inline constexpr std::uint32_t kMaxAnimationGroupId = 255;

struct AnimationGroup {
    std::uint32_t id = 0;
    std::vector<std::string> frames;  // as written, without the basepath
    // The frames (by place in `frames`) whose picture is not their file as it stands: an image's
    // frame of another DEF ("defFile", `frames` naming the DEF), or its flips.
    std::map<std::size_t, model::FrameSource> sources;
    bool operator==(const AnimationGroup&) const = default;
};

struct Animation {
    std::string basepath;
    std::vector<AnimationGroup> groups;
    // What a DEF of it cannot hold as the engine would draw it, said to the person.
    std::vector<std::string> notes;
    bool operator==(const Animation&) const = default;
};

// Whether a path names an animation JSON by its ending (".json" in any case).
bool HasJsonEnding(const std::filesystem::path& path);

// Reads the text of an animation file. Raises ToolError with `path` as the detail for text that
// is no JSON (with its line and column) or a shape that is not an animation (a key of the wrong
// kind, a frame that no entry gives, a group without frames, no frames at all, two frames the
// engine cannot tell apart, a group id past kMaxAnimationGroupId), and as soon as the text holds
// more than kMaxAnimationFrames frames or is larger than kMaxAnimationJsonBytes.
//
// An image may take its picture from a frame of another DEF: "defFile" (joined to "basepath" as
// "file" is), "defGroup" (the group's id) and "defFrame" (its place in the group), each 0 when
// left out; "file" wins where both are given. An image may be flipped as the engine flips it,
// whatever its names say: "verticalFlip" mirrors each row, "horizontalFlip" turns the rows
// upside down (AnimationGroup::sources).
Animation ParseAnimationJson(std::string_view text, const std::string& path);

// The keys of the object a JSON text holds, read without keeping any value (the reader of
// animation files, with its limits; a UTF-8 byte order mark before the text skipped, as the
// sprite sheet's reader skips it); nothing when the text is no JSON object or larger than
// kMaxAnimationJsonBytes. For telling kinds of JSON file apart by their keys.
std::optional<std::vector<std::string>> JsonObjectKeys(std::string_view text);

// The text of an animation file: basepath and the groups as sequences, two-space indents; from
// the first group that holds a frame of another DEF or a flipped frame on, the groups as images.
std::string AnimationJsonText(const Animation& animation);

// The workspace an animation file stands for: the window's start values (Formats $47, Type 1,
// every option off), the working folder the JSON's folder, the frame list with a separator
// after each group, the group ids (no monster type while they count as the rules count from the
// first id, else "Custom"), "STEM.def" beside the JSON as the DEF, and the first frame's size in
// the fixed-size fields, as a DefList load shows it. Raises ToolError naming the JSON for a file
// that cannot be read or parsed, and for ids a project cannot hold (ids of 0 to 255; "Custom"
// holds 22), and ToolError naming the frame when the first frame's size cannot be read.
// Returns the animation's notes.
std::vector<std::string> LoadAnimationJson(model::Workspace& workspace, const std::filesystem::path& json);

// The animation a frame list stands for: each group its frames' paths as listed, less
// `basepath` where they start with it, their sources, and its id from `ids` (in group order).
Animation AnimationOf(const model::FrameList& frames, const std::string& basepath, const std::vector<std::uint32_t>& ids);

}  // namespace spriteloom::projects
