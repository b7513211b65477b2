#include "projects/AnimationJson.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "imaging/FrameFile.h"
#include "model/FileIo.h"
#include "model/Json.h"
#include "model/JsonReader.h"
#include "model/LittleEndian.h"
#include "model/PathText.h"
#include "model/ToolError.h"
#include "projects/InputGroupIds.h"

namespace spriteloom::projects {

namespace {

[[noreturn]] void Refuse(const std::string& why, const std::string& path) {
    throw ToolError("Not an animation file: " + why, path);
}

std::string LineText(std::size_t line) { return "line " + std::to_string(line); }

using model::JsonReader;
using Kind = model::JsonKind;

// "sequence 2: " before a message, nothing for the file as a whole.
std::string Before(const std::string& where) { return where.empty() ? where : where + " "; }

// One frame as a sequence or an image gives it, before the groups are put together; a line of
// 0 is a place no entry has given (a gap).
struct FrameText {
    std::string file;
    std::size_t line = 0;
    model::FrameSource source;  // a frame of the DEF `file` names; flips
};

struct ImageEntry {
    std::uint32_t group = 0;
    std::uint64_t frame = 0;
    FrameText file;
    std::size_t index = 0;  // counted from 1
};

// The groups as the engine builds them: a sequence sets its group's frames (a later sequence of
// the same group replaces them), then each image sets frame N of group G, growing the group as
// needed. Groups keep the place where they first appear.
class GroupsBuilder {
public:
    explicit GroupsBuilder(const std::string& path) : path_(path) {}

    std::vector<FrameText>& Group(std::uint32_t id) {
        const auto [at, fresh] = index_.emplace(id, groups_.size());
        if (fresh) groups_.push_back({id, {}});
        return groups_[at->second].frames;
    }

    // Counts `delta` more frames held (slots included), refusing the animation as soon as it
    // holds more than an animation may.
    void Hold(std::int64_t delta, const std::string& where) {
        held_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(held_) + delta);
        if (held_ > kMaxAnimationFrames)
            Refuse(Before(where) + "the animation holds more than " + std::to_string(kMaxAnimationFrames) +
                       " frames, more than an animation may",
                   path_);
    }

    struct Pending {
        std::uint32_t id;
        std::vector<FrameText> frames;
    };
    std::vector<Pending> groups_;

private:
    const std::string& path_;
    std::map<std::uint32_t, std::size_t> index_;
    std::uint64_t held_ = 0;
};

std::uint32_t GroupId(JsonReader& in, const std::string& where) {
    const Kind kind = in.Peek();
    const std::optional<std::uint64_t> id =
        kind == Kind::Number ? model::JsonWholeNumber(in.Number(), 0xFFFFFFFFu) : std::nullopt;
    if (kind != Kind::Number || !id) {
        if (kind != Kind::Number) in.Skip();
        Refuse(where + " \"group\" is not a whole number of 0 or more", in.path());
    }
    if (*id > kMaxAnimationGroupId)
        Refuse(where + " the group id " + std::to_string(*id) + " is more than a group id may be (0 to " +
                   std::to_string(kMaxAnimationGroupId) + ")",
               in.path());
    return static_cast<std::uint32_t>(*id);
}

std::string Text(JsonReader& in, const std::string& what, const std::string& where) {
    if (in.Peek() != Kind::String) {
        in.Skip();
        Refuse(Before(where) + what + " is not a text", in.path());
    }
    std::string text = in.String();
    if (text.find('\0') != std::string::npos)
        Refuse(Before(where) + what + " holds a NUL character (\\u0000), which no file name can hold", in.path());
    return text;
}

}  // namespace

std::optional<std::vector<std::string>> JsonObjectKeys(std::string_view text) {
    if (text.size() > kMaxAnimationJsonBytes) return std::nullopt;
    // A sheet's reader takes the text after a byte order mark; its kind is told the same way.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::string path;
    JsonReader in(text, path);
    std::vector<std::string> keys;
    try {
        if (in.Peek() != Kind::Object) return std::nullopt;
        in.Object([&](const std::string& key) {
            keys.push_back(key);
            in.Skip();
        });
        if (!in.AtEnd()) return std::nullopt;
    } catch (const ToolError&) {
        return std::nullopt;
    }
    return keys;
}

Animation ParseAnimationJson(std::string_view text, const std::string& path) {
    if (text.size() > kMaxAnimationJsonBytes)
        throw ToolError("The animation file is larger than " + std::to_string(kMaxAnimationJsonBytes >> 20) +
                            " MiB, more than an animation file may be",
                        path);
    JsonReader in(text, path);
    if (in.Peek() != Kind::Object) {
        in.Skip();
        if (!in.AtEnd()) in.Syntax("text follows the JSON value");
        Refuse("the JSON text is not an object", path);
    }
    GroupsBuilder builder(path);
    std::string basepath;
    std::vector<ImageEntry> images;
    std::size_t sequenceCount = 0;
    std::string generatedNote;
    // The engine makes these at run time, from the picture; a DEF holds only the pictures.
    auto generated = [&](const std::string& key, const std::string& where) {
        if (generatedNote.empty())
            generatedNote = "The animation asks the engine to make a shadow or outline as it draws (\"" + key +
                            "\", first in " + where.substr(0, where.size() - 1) +
                            "); a DEF holds only pictures, so it carries no generated shadow or outline unless "
                            "--shadow is given";
    };

    auto sequences = [&] {
        if (in.Peek() != Kind::Array) {
            in.Skip();
            Refuse("\"sequences\" is not a list", path);
        }
        in.Array([&] {
            const std::string where = "sequence " + std::to_string(++sequenceCount) + ":";
            if (in.Peek() != Kind::Object) {
                in.Skip();
                Refuse(where + " not an object", path);
            }
            std::uint32_t id = 0;  // the engine's group when "group" is left out
            std::vector<FrameText> frames;
            in.Object([&](const std::string& key) {
                if (key == "group") {
                    id = GroupId(in, where);
                } else if (key == "frames") {
                    if (in.Peek() != Kind::Array) {
                        in.Skip();
                        Refuse(where + " \"frames\" is not a list", path);
                    }
                    in.Array([&] {
                        const std::size_t line = in.line();
                        frames.push_back({Text(in, "frame " + std::to_string(frames.size() + 1), where), line});
                        builder.Hold(1, where);
                    });
                } else {
                    if (key == "generateShadow" || key == "generateOverlay") generated(key, where);
                    in.Skip();
                }
            });
            std::vector<FrameText>& group = builder.Group(id);
            builder.Hold(-static_cast<std::int64_t>(group.size()), where);
            group = std::move(frames);
        });
    };
    auto imageList = [&] {
        if (in.Peek() != Kind::Array) {
            in.Skip();
            Refuse("\"images\" is not a list", path);
        }
        in.Array([&] {
            ImageEntry image;
            image.index = images.size() + 1;
            const std::string where = "image " + std::to_string(image.index) + ":";
            if (in.Peek() != Kind::Object) {
                in.Skip();
                Refuse(where + " not an object", path);
            }
            bool hasFile = false;
            std::optional<std::string> defFile;
            bool defFileKind = false;  // "defFile" given, and not a text
            model::DefFrameRef defFrame;  // the engine's group and frame 0 when left out
            image.file.line = in.line();
            in.Object([&](const std::string& key) {
                if (key == "group") {
                    image.group = GroupId(in, where);
                } else if (key == "frame") {
                    const Kind kind = in.Peek();
                    const std::optional<std::uint64_t> frame =
                        kind == Kind::Number ? model::JsonWholeNumber(in.Number(), ~std::uint64_t{0}) : std::nullopt;
                    if (!frame) {
                        if (kind != Kind::Number) in.Skip();
                        Refuse(where + " \"frame\" is not a whole number of 0 or more", path);
                    }
                    if (*frame >= kMaxAnimationFrames)
                        Refuse(where + " frame " + std::to_string(*frame) + " is past the " +
                                   std::to_string(kMaxAnimationFrames) + " frames an animation may hold",
                               path);
                    image.frame = *frame;
                } else if (key == "file") {
                    image.file.file = Text(in, "\"file\"", where);
                    hasFile = true;
                } else if (key == "defFile") {
                    // Read only where no "file" is given, as the engine reads it.
                    if (in.Peek() == Kind::String) {
                        defFile = Text(in, "\"defFile\"", where);
                    } else {
                        in.Skip();
                        defFileKind = true;
                    }
                } else if (key == "defGroup" || key == "defFrame") {
                    const Kind kind = in.Peek();
                    const std::optional<std::uint64_t> number =
                        kind == Kind::Number ? model::JsonWholeNumber(in.Number(), 0xFFFFFFFFu) : std::nullopt;
                    if (!number) {
                        if (kind != Kind::Number) in.Skip();
                        Refuse(where + " \"" + key + "\" is not a whole number of 0 to 4294967295", path);
                    }
                    (key == "defGroup" ? defFrame.group : defFrame.frame) = static_cast<std::uint32_t>(*number);
                } else if (key == "verticalFlip" || key == "horizontalFlip") {
                    // The engine's names: its vertical flip mirrors each row, its horizontal one
                    // turns the rows upside down.
                    const Kind kind = in.Peek();
                    const bool on = kind == Kind::Literal && in.Literal() == model::JsonLiteral::True;
                    if (kind != Kind::Literal) in.Skip();
                    (key == "verticalFlip" ? image.file.source.mirrorRows : image.file.source.upsideDown) = on;
                } else {
                    if (key == "generateShadow" || key == "generateOverlay") generated(key, where);
                    in.Skip();
                }
            });
            // The engine takes "file" where both are given.
            if (!hasFile && defFileKind) Refuse(where + " \"defFile\" is not a text", path);
            if (!hasFile && defFile) {
                image.file.file = std::move(*defFile);
                image.file.source.defFrame = defFrame;
            } else if (!hasFile) {
                Refuse(where + " it names no \"file\" and no \"defFile\"", path);
            }
            images.push_back(std::move(image));
            builder.Hold(1, where);
        });
    };

    in.Object([&](const std::string& key) {
        if (key == "basepath") {
            basepath = Text(in, "\"basepath\"", "");
        } else if (key == "sequences") {
            sequences();
        } else if (key == "images") {
            imageList();
        } else {
            in.Skip();
        }
    });
    if (!in.AtEnd())
        throw ToolError("Not a JSON file: " + LineText(in.line()) +
                            ": text follows the JSON value, which ends before it (one animation per file)",
                        path);

    // The images after every sequence, as the engine applies them.
    builder.Hold(-static_cast<std::int64_t>(images.size()), "");
    for (ImageEntry& image : images) {
        std::vector<FrameText>& group = builder.Group(image.group);
        const std::string where = "image " + std::to_string(image.index) + ":";
        if (image.frame >= group.size()) {
            builder.Hold(static_cast<std::int64_t>(image.frame + 1 - group.size()), where);
            group.resize(static_cast<std::size_t>(image.frame + 1));
        }
        group[static_cast<std::size_t>(image.frame)] = std::move(image.file);
    }

    Animation animation;
    animation.basepath = basepath;
    if (!generatedNote.empty()) animation.notes.push_back(generatedNote);
    // The engine finds a picture by its name without regard to case or to its ending: two names
    // that differ only so are one picture to it.
    std::map<std::string, std::pair<std::string, std::string>> pictures;  // key -> name, where
    for (const GroupsBuilder::Pending& g : builder.groups_)
        for (std::size_t f = 0; f < g.frames.size(); ++f) {
            const std::string& name = g.frames[f].file;
            const std::string where = "group " + std::to_string(g.id) + ", frame " + std::to_string(f);
            const std::string key = g.frames[f].source.defFrame ? EngineDefKey(name) : EnginePictureKey(name);
            const auto [at, fresh] = pictures.emplace(key, std::pair{name, where});
            if (!fresh && at->second.first != name)
                Refuse("the frames \"" + JsonReader::Printable(at->second.first) + "\" (" + at->second.second +
                           ") and \"" + JsonReader::Printable(name) + "\" (" + where +
                           ") are one picture to the engine, which finds a frame's file without regard to case "
                           "or ending; give them names that differ otherwise",
                       path);
        }
    for (GroupsBuilder::Pending& g : builder.groups_) {
        if (g.frames.empty()) Refuse("group " + std::to_string(g.id) + " has no frames", path);
        AnimationGroup group{g.id, {}};
        group.frames.reserve(g.frames.size());
        for (std::size_t f = 0; f < g.frames.size(); ++f) {
            if (g.frames[f].line == 0)
                Refuse("frame " + std::to_string(f) + " of group " + std::to_string(g.id) +
                           " is given by no sequence and no image, while later frames of the group are (frames are "
                           "counted from 0, without gaps)",
                       path);
            if (!g.frames[f].source.IsFile()) group.sources[f] = g.frames[f].source;
            group.frames.push_back(std::move(g.frames[f].file));
        }
        animation.groups.push_back(std::move(group));
    }
    if (animation.groups.empty()) Refuse("it lists no frames", path);
    return animation;
}

std::string AnimationJsonText(const Animation& animation) {
    using model::JsonValue;
    JsonValue sequences = JsonValue::Array();
    JsonValue images = JsonValue::Array();
    // A frame of another DEF or a flipped one is an image; so is every frame of its group and of
    // the groups after it, which keeps the groups in their order (the engine places the groups of
    // the images after those of the sequences).
    for (const AnimationGroup& g : animation.groups) {
        if (images.Items().empty() && g.sources.empty()) {
            JsonValue sequence = JsonValue::Object();
            sequence.Set("group", g.id);
            JsonValue& frames = sequence.Set("frames", JsonValue::Array());
            for (const std::string& f : g.frames) frames.Append(f);
            sequences.Append(std::move(sequence));
            continue;
        }
        for (std::size_t f = 0; f < g.frames.size(); ++f) {
            JsonValue image = JsonValue::Object();
            image.Set("group", g.id);
            image.Set("frame", static_cast<std::uint64_t>(f));
            const auto source = g.sources.find(f);
            if (source != g.sources.end() && source->second.defFrame) {
                image.Set("defFile", g.frames[f]);
                image.Set("defGroup", source->second.defFrame->group);
                image.Set("defFrame", source->second.defFrame->frame);
            } else {
                image.Set("file", g.frames[f]);
            }
            if (source != g.sources.end() && source->second.mirrorRows) image.Set("verticalFlip", true);
            if (source != g.sources.end() && source->second.upsideDown) image.Set("horizontalFlip", true);
            images.Append(std::move(image));
        }
    }
    JsonValue root = JsonValue::Object();
    root.Set("basepath", animation.basepath);
    root.Set("sequences", std::move(sequences));
    if (!images.Items().empty()) root.Set("images", std::move(images));
    return model::WriteJson(root) + "\n";
}

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The bytes of an animation file, refused as too large from its size and again while read.
std::vector<std::uint8_t> ReadAnimationBytes(const fs::path& file) {
    const std::string tooLarge = "The animation file is larger than " + std::to_string(kMaxAnimationJsonBytes >> 20) +
                                 " MiB, more than an animation file may be";
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec && size > kMaxAnimationJsonBytes) throw ToolError(tooLarge, file.string());
    std::vector<std::uint8_t> bytes = ReadFilePrefix(file, kMaxAnimationJsonBytes + 1);
    if (bytes.size() > kMaxAnimationJsonBytes) throw ToolError(tooLarge, file.string());
    return bytes;
}

// Finds the picture files of an animation's frames as the engine finds them: each folder of a
// name without regard to case, the file's name without regard to case or to its ending (a BMP or
// PNG file). Each folder is listed once, however many frames look in it.
class PictureLookup {
public:
    explicit PictureLookup(const fs::path& json) : json_(json) {}

    // The picture `frame` names under `folder` (with `def`, the DEF): the name as written where
    // that file is there.
    std::optional<fs::path> Find(const fs::path& folder, const std::string& frame, bool def = false) {
        std::error_code ec;
        // The name as written, when the folder holds a file spelt so: a file system that ignores
        // case finds "b.PNG" as "b.png" too, and the frame is then named as the file is spelt,
        // as where the case counts.
        const fs::path written = PathFromText(frame);
        if (fs::is_regular_file(folder / written, ec) && SpeltSo(folder / written)) return folder / written;
        fs::path at = folder;
        std::vector<std::string> parts;
        for (const fs::path& part : written) parts.push_back(part.string());
        if (parts.empty()) return std::nullopt;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            if (parts[i] == "." || parts[i].empty()) continue;
            if (parts[i] == "..") {
                at /= "..";
                continue;
            }
            std::optional<fs::path> next;
            if (fs::is_directory(at / PathFromText(parts[i]), ec)) {
                next = at / PathFromText(parts[i]);
            } else {
                const std::string wanted = Lower(parts[i]);
                for (const Entry& entry : EntriesOf(at)) {
                    if (entry.lower != wanted || !fs::is_directory(entry.path, ec)) continue;
                    if (next) Ambiguous(frame, *next, entry.path, "case");
                    next = entry.path;
                }
            }
            if (!next) return std::nullopt;
            at = *next;
        }
        const std::string key = def ? EngineDefKey(parts.back()) : EnginePictureKey(parts.back());
        std::optional<fs::path> found;
        for (const Entry& entry : EntriesOf(at)) {
            if ((def ? entry.defKey != key || !entry.def : entry.key != key || !entry.picture) ||
                !fs::is_regular_file(entry.path, ec))
                continue;
            if (found) Ambiguous(frame, *found, entry.path, "case or ending");
            found = entry.path;
        }
        return found;
    }

    // Whether `file`'s folder lists a name spelt as `file`'s own, case and all.
    bool SpeltSo(const fs::path& file) {
        const fs::path name = file.filename();
        for (const Entry& entry : EntriesOf(file.parent_path()))
            if (entry.path.filename().native() == name.native()) return true;
        return false;
    }

private:
    struct Entry {
        fs::path path;
        std::string lower;  // the name lower-cased
        std::string key;    // EnginePictureKey of the name
        bool picture;       // ends in .bmp or .png
        std::string defKey; // EngineDefKey of the name
        bool def;           // ends in .def
    };

    const std::vector<Entry>& EntriesOf(const fs::path& folder) {
        auto [at, fresh] = listed_.try_emplace(folder.string());
        if (!fresh) return at->second;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const std::string ending = Lower(it->path().extension().string());
            at->second.push_back({it->path(), Lower(name), EnginePictureKey(name), ending == ".bmp" || ending == ".png",
                                  EngineDefKey(name), ending == ".def"});
        }
        return at->second;
    }

    [[noreturn]] void Ambiguous(const std::string& frame, const fs::path& a, const fs::path& b, const char* regard) const {
        throw ToolError("The frame \"" + frame + "\" is both " + a.string() + " and " + b.string() +
                            ", which the engine cannot tell apart (it finds files without regard to " + regard + ")",
                        json_.string());
    }

    fs::path json_;
    std::map<std::string, std::vector<Entry>> listed_;
};

// The folders the engine looks in for a frame of the JSON in `jsonFolder`: in a mod's content
// folder, the one that holds the last folder named Sprites (in any case) on the path, its
// Sprites/, its Data/ and itself; else the JSON's folder alone.
std::vector<fs::path> AnimationFrameFolders(const fs::path& jsonFolder) {
    // The mod's content folder: the one that holds the last folder named Sprites on the path.
    fs::path root, sprites;
    fs::path walked;
    for (const fs::path& part : jsonFolder) {
        if (Lower(part.string()) == "sprites" && !walked.empty()) {
            root = walked;
            sprites = walked / part;
        }
        walked /= part;
    }
    if (sprites.empty()) return {jsonFolder};
    std::vector<fs::path> folders = {sprites};
    std::error_code ec;
    fs::path data = root / "Data";
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (Lower(it->path().filename().string()) == "data") data = it->path();
    folders.push_back(data);
    folders.push_back(root);
    return folders;
}

// The frame size a DEF's header gives (its width and height), which its frames are drawn on:
// what the fixed-size fields show for a first frame taken from it.
model::FrameSize DefFrameSize(const fs::path& def) {
    const std::vector<std::uint8_t> head = ReadFilePrefix(def, 12);
    if (head.size() < 12) throw ToolError("The file is no DEF: it is shorter than a DEF's header", def.string());
    return {model::GetLe32(head.data() + 4), model::GetLe32(head.data() + 8)};
}

}  // namespace

std::vector<std::string> LoadAnimationJson(model::Workspace& workspace, const std::filesystem::path& json) {
    const std::filesystem::path file = workspace.Resolve(json);
    const std::vector<std::uint8_t> bytes = ReadAnimationBytes(file);
    const Animation animation =
        ParseAnimationJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file.string());

    std::vector<std::uint32_t> ids;
    for (const AnimationGroup& g : animation.groups) ids.push_back(g.id);
    const bool counted = CountedIds(ids.size(), ids.front()) == ids;
    if (!counted && ids.size() > model::GroupIdTableSize)
        throw ToolError("The animation's group ids do not count up as the tool counts them, and \"Custom\" holds "
                        "the ids of 22 groups; this file has " + std::to_string(ids.size()),
                        file.string());
    CheckInputGroupIds(ids, "the animation's groups", file.string());

    // Each frame's file, found as the engine finds it; the list names it relative to the JSON.
    const fs::path jsonFolder = file.parent_path();
    const std::vector<fs::path> folders = AnimationFrameFolders(jsonFolder);
    std::map<std::pair<bool, std::string>, std::string> listed;  // (a DEF, frame as written) -> list entry
    PictureLookup lookup(file);
    auto entryOf = [&](const std::string& frame, bool def) -> const std::string& {
        auto known = listed.find({def, frame});
        if (known != listed.end()) return known->second;
        const std::string name = animation.basepath + frame;
        const char* kind = def ? "DEF" : "frame";
        std::string entry;
        std::error_code ec;
        if (folders.size() == 1 && folders.front() == jsonFolder) {
            // Beside the JSON: the name as written when it is there.
            const fs::path written = jsonFolder / PathFromText(name);
            if (fs::exists(written, ec) && lookup.SpeltSo(written))
                return listed.emplace(std::pair{def, frame}, name).first->second;
            const std::optional<fs::path> found = lookup.Find(jsonFolder, name, def);
            if (!found)
                throw ToolError("The " + std::string(kind) + " \"" + name + "\" is no file beside the animation (looked for " +
                                    (jsonFolder / PathFromText(name)).string() + ", without regard to case or ending)",
                                file.string());
            entry = found->lexically_relative(jsonFolder).generic_string();
        } else {
            std::optional<fs::path> found;
            std::string looked;
            for (const fs::path& folder : folders) {
                found = lookup.Find(folder, name, def);
                if (found) break;
                looked += (looked.empty() ? "" : ", ") + (folder / PathFromText(name)).string();
            }
            if (!found)
                throw ToolError("The " + std::string(kind) + " \"" + name + "\" is in none of the folders the engine looks in: " + looked +
                                    " (without regard to case or ending; the mod's content folder is the one that "
                                    "holds " + folders.front().filename().string() + ")",
                                file.string());
            entry = found->lexically_relative(jsonFolder).generic_string();
            if (entry.empty()) entry = found->string();
        }
        return listed.emplace(std::pair{def, frame}, entry).first->second;
    };
    std::vector<std::vector<std::pair<std::string, model::FrameSource>>> entries;
    for (const AnimationGroup& g : animation.groups) {
        entries.emplace_back();
        for (std::size_t f = 0; f < g.frames.size(); ++f) {
            const auto source = g.sources.find(f);
            const model::FrameSource frameSource = source == g.sources.end() ? model::FrameSource{} : source->second;
            entries.back().emplace_back(entryOf(g.frames[f], frameSource.defFrame.has_value()), frameSource);
        }
    }

    const std::filesystem::path startFolder = workspace.startFolder;
    workspace.Start(startFolder);
    workspace.workingFolder = jsonFolder;
    workspace.frames.Clear();
    SetInputGroupIds(workspace, ids, counted);
    for (const auto& group : entries) {
        for (const auto& [frame, source] : group) workspace.frames.Append(frame, false, source);
        workspace.frames.AddSeparator();
    }
    workspace.settings.defFile.text = file.stem().string() + ".def";
    const model::FrameEntry& first = workspace.frames.at(0);
    const model::FrameSize size = first.source.defFrame ? DefFrameSize(workspace.Resolve(first.text))
                                                        : imaging::ReadFrameSize(workspace.Resolve(first.text));
    workspace.settings.fixedWidth.text = std::to_string(size.width);
    workspace.settings.fixedHeight.text = std::to_string(size.height);
    workspace.SeparatorRefresh();
    return animation.notes;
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
        if (!entry.source.IsFile()) group.sources[group.frames.size()] = entry.source;
        group.frames.push_back(frame);
    }
    return animation;
}

}  // namespace spriteloom::projects
