/*
 * Turns a layered animation file or a sprite sheet into a filled workspace, with one frame group
 * per tag. Both loaders take the same path: read and parse the container, produce each frame once
 * as a check, let GroupsOfTags work out groups and ids, then hand the result to FillWorkspace. The
 * workspace's fields are filled only in that last step, so a ToolError raised earlier leaves the
 * frame list and settings as they were. Pixels are not kept; the frame list holds reference paths
 * into the file.
 */
#include "projects/TaggedInput.h"

#include <algorithm>
#include <set>

#include "imaging/FrameFile.h"
#include "imaging/FrameFileContainers.h"
#include "imaging/FrameReference.h"
#include "imaging/SpriteSheet.h"
#include "model/FileIo.h"
#include "model/PathText.h"
#include "model/ToolError.h"
#include "projects/InputGroupIds.h"
#include "wizard/CreatureWizard.h"

namespace spriteloom::projects {

namespace {

// Drops spaces and tabs and lowers ASCII letters only, so "Turn left (front)" becomes
// "turnleft(front)"; other bytes, such as those of UTF-8 letters, pass unchanged.
std::string Folded(const std::string& text) {
    std::string folded;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return folded;
}

std::string Quoted(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "\"" : ", \"") + name + "\"";
    return text;
}

// Takes 0-based frames and prints them counted from 1, as the reference paths do: 2 and 4 give "3,
// 5".
std::string FrameNumbers(const std::vector<std::uint32_t>& frames) {
    std::string text;
    for (std::uint32_t f : frames) text += (text.empty() ? "" : ", ") + std::to_string(f + 1);
    return text;
}

// Expects groups that GroupsOfTags has already checked, since it tests nothing itself.
void FillWorkspace(model::Workspace& workspace, const std::filesystem::path& file, const TaggedGroups& tagged,
                   model::FrameSize size) {
    std::vector<std::uint32_t> ids;
    for (const TaggedGroup& g : tagged.groups) ids.push_back(g.id);
    // Copied out first, so that Start is not handed a reference into the workspace it is
    // resetting. Everything below must come after Start, which puts in the start values.
    const std::filesystem::path startFolder = workspace.startFolder;
    workspace.Start(startFolder);
    workspace.workingFolder = file.parent_path();
    workspace.frames.Clear();
    SetInputGroupIds(workspace, ids, tagged.counted);
    for (const TaggedGroup& g : tagged.groups) {
        // A frame that several tags play is listed once in each of their groups.
        for (std::uint32_t f : g.frames) workspace.frames.Append(imaging::FrameReferencePath(file, f + 1).string());
        workspace.frames.AddSeparator();
    }
    workspace.settings.defFile.text = file.stem().string() + ".def";
    workspace.settings.fixedWidth.text = std::to_string(size.width);
    workspace.settings.fixedHeight.text = std::to_string(size.height);
    workspace.SeparatorRefresh();
}

}  // namespace

std::optional<std::uint32_t> TagGroupId(const std::string& name) {
    // Three digits at most keep stoul far from overflow. "007" gives 7, while "256" falls through
    // to the animation names, matches none and so names no id.
    if (!name.empty() && name.size() <= 3 && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::uint32_t id = static_cast<std::uint32_t>(std::stoul(name));
        if (id <= 255) return id;
    }
    const std::string folded = Folded(name);
    for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(wizard::StepCount); ++id)
        if (Folded(wizard::CreatureAnimationName(id)) == folded) return id;
    return std::nullopt;
}

TaggedGroups GroupsOfTags(const std::vector<imaging::AsepriteTag>& tags, std::uint32_t frameCount,
                          const std::string& path) {
    TaggedGroups result;
    // Without tags the single group keeps the default id 0.
    if (tags.empty()) {
        TaggedGroup all;
        for (std::uint32_t f = 0; f < frameCount; ++f) all.frames.push_back(f);
        result.groups.push_back(std::move(all));
        result.counted = true;
        return result;
    }
    std::vector<bool> tagged(frameCount, false);
    std::vector<std::string> named, unnamed;
    for (const imaging::AsepriteTag& tag : tags) {
        // `to` is inclusive. The bound on frameCount keeps a tag that reaches past the last frame
        // from writing outside `tagged`.
        for (std::uint32_t f = tag.from; f <= tag.to && f < frameCount; ++f) tagged[f] = true;
        TaggedGroup group;
        group.tag = tag.name;
        group.frames = imaging::PlayedFrames(tag);
        const std::optional<std::uint32_t> id = TagGroupId(tag.name);
        // A tag without an id holds 0 only for now; either counting replaces it below or the
        // mixed-names check raises.
        if (id) group.id = *id;
        (id ? named : unnamed).push_back(tag.name);
        result.groups.push_back(std::move(group));
    }
    std::vector<std::uint32_t> loose;
    for (std::uint32_t f = 0; f < frameCount; ++f)
        if (!tagged[f]) loose.push_back(f);
    if (!loose.empty())
        throw ToolError("Frame" + std::string(loose.size() > 1 ? "s " : " ") + FrameNumbers(loose) +
                            (loose.size() > 1 ? " are" : " is") +
                            " in no tag; every frame must be in a tag, which makes its group",
                        path);
    if (!named.empty() && !unnamed.empty())
        throw ToolError("The tag" + std::string(unnamed.size() > 1 ? "s " : " ") + Quoted(unnamed) +
                            " name" + (unnamed.size() > 1 ? "" : "s") +
                            " no group id, while others do; name every tag by its group's number or its "
                            "animation, or none",
                        path);
    // Past the check above, the tags either all name an id or none does, so counting cannot
    // collide with a named id.
    if (named.empty()) {
        const std::vector<std::uint32_t> ids = CountedIds(result.groups.size(), 0);
        for (std::size_t g = 0; g < ids.size(); ++g) result.groups[g].id = ids[g];
    }
    std::vector<std::uint32_t> ids;
    std::set<std::uint32_t> seen;
    for (const TaggedGroup& g : result.groups) {
        // Different names can give one id: "2" and "Standing" both mean group 2.
        if (!seen.insert(g.id).second)
            throw ToolError("Two tags name the group id " + std::to_string(g.id) + " (the second is \"" + g.tag + "\")",
                            path);
        ids.push_back(g.id);
    }
    // front() is valid because each tag made a group and there is at least one tag. Ids given by
    // name may count up too, and then the first id alone describes them.
    result.counted = CountedIds(ids.size(), ids.front()) == ids;
    // The limit applies only to ids that need the table: 23 groups pass when they count up and
    // raise when they do not.
    if (!result.counted && ids.size() > model::GroupIdTableSize)
        throw ToolError("The tags' group ids do not count up as the tool counts them, and \"Custom\" holds the ids of "
                        "22 groups; this file has " + std::to_string(ids.size()),
                        path);
    return result;
}

void LoadAsepriteFile(model::Workspace& workspace, const std::filesystem::path& path) {
    const std::filesystem::path file = workspace.Resolve(path);
    const std::string name = file.string();
    const std::vector<std::uint8_t> bytes = imaging::ReadFrameContainerFile(file);
    const imaging::AsepriteFile parsed = imaging::ParseAseprite(bytes, name);
    // The composed pictures are discarded; the call is made for the error it raises on a damaged
    // frame.
    for (std::uint32_t f = 0; f < parsed.frames.size(); ++f) imaging::ComposeAsepriteFrame(parsed, bytes, f, name);
    const TaggedGroups tagged = GroupsOfTags(parsed.tags, static_cast<std::uint32_t>(parsed.frames.size()), name);
    FillWorkspace(workspace, file, tagged, {static_cast<std::uint32_t>(parsed.width), static_cast<std::uint32_t>(parsed.height)});
}

void LoadSpriteSheet(model::Workspace& workspace, const std::filesystem::path& path) {
    const std::filesystem::path json = workspace.Resolve(path);
    const std::string name = json.string();
    const std::vector<std::uint8_t> bytes = imaging::ReadFrameContainerFile(json);
    const imaging::SpriteSheet sheet =
        imaging::ParseSpriteSheet({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, name);
    const std::filesystem::path image = imaging::SpriteSheetPicture(json, sheet);
    const imaging::FramePicture picture = imaging::ReadFramePicture(image);
    // As with composing above, the cut frame is dropped and only a failure matters. The picture is
    // read once, outside the loop, and shared by all cuts.
    for (std::uint32_t f = 0; f < sheet.frames.size(); ++f) imaging::CutSheetFrame(sheet, picture, f, name);
    const TaggedGroups tagged = GroupsOfTags(sheet.tags, static_cast<std::uint32_t>(sheet.frames.size()), name);
    // The JSON, not the picture, is passed as the file, so the reference paths, the working folder
    // and the DEF name come from it.
    FillWorkspace(workspace, json, tagged, {static_cast<std::uint32_t>(sheet.frames.front().sourceWidth),
                                              static_cast<std::uint32_t>(sheet.frames.front().sourceHeight)});
}

}  // namespace spriteloom::projects
