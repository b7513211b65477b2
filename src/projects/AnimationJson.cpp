#include "projects/AnimationJson.h"

#include <json/json.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "imaging/FrameFile.h"
#include "model/FileIo.h"
#include "model/ToolError.h"
#include "projects/InputGroupIds.h"

namespace spriteloom::projects {

namespace {

[[noreturn]] void Refuse(const std::string& why, const std::string& path) {
    throw ToolError("Not an animation file: " + why, path);
}

std::uint32_t GroupId(const Json::Value& value, const std::string& where, const std::string& path) {
    // isUInt: a whole number of 0 to 0xFFFFFFFF (asLargestInt would raise for one past 64 bits).
    if (!value.isUInt()) Refuse(where + " \"group\" is not a whole number of 0 or more", path);
    return static_cast<std::uint32_t>(value.asUInt());
}

AnimationGroup& GroupNamed(Animation& animation, std::uint32_t id) {
    for (AnimationGroup& g : animation.groups)
        if (g.id == id) return g;
    animation.groups.push_back({id, {}});
    return animation.groups.back();
}

}  // namespace

Animation ParseAnimationJson(std::string_view text, const std::string& path) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["allowTrailingCommas"] = true;
    builder["collectComments"] = false;
    builder["stackLimit"] = 200;
    Json::Value root;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception& e) {
        // The parser stops values nested deeper than its stack limit by an exception.
        throw ToolError(std::string("Not a JSON file: ") +
                            (std::string(e.what()).find("stackLimit") != std::string::npos
                                 ? "its values are nested more than 200 deep"
                                 : e.what()),
                        path);
    }
    if (!parsed) {
        // The first of the parser's findings, "* Line L, Column C\n  what", as one line.
        std::string first = errors.substr(0, errors.find("\n* ", 1));
        if (first.starts_with("* ")) first.erase(0, 2);
        for (std::size_t at; (at = first.find("\n")) != std::string::npos;) {
            std::size_t end = first.find_first_not_of(' ', at + 1);
            first.replace(at, (end == std::string::npos ? first.size() : end) - at, end == std::string::npos ? "" : ": ");
        }
        throw ToolError("Not a JSON file: " + first, path);
    }
    if (!root.isObject()) Refuse("the JSON text is not an object", path);

    Animation animation;
    if (root.isMember("basepath")) {
        if (!root["basepath"].isString()) Refuse("\"basepath\" is not a text", path);
        animation.basepath = root["basepath"].asString();
    }
    const Json::Value& sequences = root["sequences"];
    if (!sequences.isNull() && !sequences.isArray()) Refuse("\"sequences\" is not a list", path);
    for (Json::ArrayIndex i = 0; i < sequences.size(); ++i) {
        const std::string where = "sequence " + std::to_string(i + 1) + ":";
        const Json::Value& sequence = sequences[i];
        if (!sequence.isObject()) Refuse(where + " not an object", path);
        const Json::Value& frames = sequence["frames"];
        if (!frames.isNull() && !frames.isArray()) Refuse(where + " \"frames\" is not a list", path);
        AnimationGroup& group = GroupNamed(animation, GroupId(sequence["group"], where, path));
        for (Json::ArrayIndex f = 0; f < frames.size(); ++f) {
            if (!frames[f].isString()) Refuse(where + " frame " + std::to_string(f + 1) + " is not a text", path);
            group.frames.push_back(frames[f].asString());
        }
    }
    const Json::Value& images = root["images"];
    if (!images.isNull() && !images.isArray()) Refuse("\"images\" is not a list", path);
    for (Json::ArrayIndex i = 0; i < images.size(); ++i) {
        const std::string where = "image " + std::to_string(i + 1) + ":";
        const Json::Value& image = images[i];
        if (!image.isObject()) Refuse(where + " not an object", path);
        const Json::Value& frame = image["frame"];
        const Json::Value& file = image["file"];
        if (!file.isString()) Refuse(where + " \"file\" is not a text", path);
        if (!frame.isIntegral() || !frame.isUInt64()) Refuse(where + " \"frame\" is not a whole number of 0 or more", path);
        const std::uint32_t id = image.isMember("group") ? GroupId(image["group"], where, path) : 0;
        AnimationGroup& group = GroupNamed(animation, id);
        const std::uint64_t at = frame.asLargestUInt();
        if (at < group.frames.size()) {
            group.frames[at] = file.asString();
        } else if (at == group.frames.size()) {
            group.frames.push_back(file.asString());
        } else {
            Refuse(where + " frame " + std::to_string(at) + " of group " + std::to_string(id) + " comes after " +
                       std::to_string(group.frames.size()) + (group.frames.size() == 1 ? " frame" : " frames") +
                       " (frames are counted from 0, without gaps)",
                   path);
        }
    }
    for (const AnimationGroup& g : animation.groups)
        if (g.frames.empty()) Refuse("group " + std::to_string(g.id) + " has no frames", path);
    if (animation.groups.empty()) Refuse("it lists no frames", path);
    return animation;
}

std::string AnimationJsonText(const Animation& animation) {
    Json::Value root(Json::objectValue);
    root["basepath"] = animation.basepath;
    Json::Value& sequences = root["sequences"] = Json::Value(Json::arrayValue);
    for (const AnimationGroup& g : animation.groups) {
        Json::Value sequence(Json::objectValue);
        sequence["group"] = g.id;
        Json::Value& frames = sequence["frames"] = Json::Value(Json::arrayValue);
        for (const std::string& f : g.frames) frames.append(f);
        sequences.append(std::move(sequence));
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, root) + "\n";
}

void LoadAnimationJson(model::Workspace& workspace, const std::filesystem::path& json) {
    const std::filesystem::path file = workspace.Resolve(json);
    const std::vector<std::uint8_t> bytes = ReadWholeFile(file);
    const Animation animation =
        ParseAnimationJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file.string());

    std::vector<std::uint32_t> ids;
    for (const AnimationGroup& g : animation.groups) ids.push_back(g.id);
    const bool counted = ids.front() <= 255 && CountedIds(ids.size(), ids.front()) == ids;
    if (!counted) {
        if (ids.size() > model::GroupIdTableSize)
            throw ToolError("The animation's group ids do not count up as the tool counts them, and \"Custom\" holds "
                            "the ids of 22 groups; this file has " + std::to_string(ids.size()),
                            file.string());
        for (std::uint32_t id : ids)
            if (id > 255)
                throw ToolError("The group id " + std::to_string(id) + " is more than a project holds (0 to 255)",
                                file.string());
    }

    const std::filesystem::path startFolder = workspace.startFolder;
    workspace.Start(startFolder);
    workspace.workingFolder = file.parent_path();
    workspace.frames.Clear();
    SetInputGroupIds(workspace, ids, counted);
    for (const AnimationGroup& g : animation.groups) {
        for (const std::string& frame : g.frames) workspace.frames.Append(animation.basepath + frame);
        workspace.frames.AddSeparator();
    }
    workspace.settings.defFile.text = file.stem().string() + ".def";
    const model::FrameSize size = imaging::ReadFrameSize(workspace.Resolve(workspace.frames.at(0).text));
    workspace.settings.fixedWidth.text = std::to_string(size.width);
    workspace.settings.fixedHeight.text = std::to_string(size.height);
    workspace.SeparatorRefresh();
}

Animation AnimationOf(const model::FrameList& frames, const std::string& basepath, const std::vector<std::uint32_t>& ids) {
    Animation animation;
    animation.basepath = basepath;
    AnimationGroup group;
    std::size_t g = 0;
    for (const model::FrameEntry& entry : frames.entries()) {
        if (entry.IsSeparator()) {
            group.id = g < ids.size() ? ids[g] : 0;
            animation.groups.push_back(std::move(group));
            group = {};
            ++g;
            continue;
        }
        std::string frame = entry.text;
        if (frame.compare(0, basepath.size(), basepath) == 0) frame.erase(0, basepath.size());
        group.frames.push_back(frame);
    }
    return animation;
}

}  // namespace spriteloom::projects
