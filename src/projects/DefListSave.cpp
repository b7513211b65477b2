#include <algorithm>
#include <cctype>
#include <string>

#include "imaging/FrameFile.h"
#include "model/FileIo.h"
#include "model/ProjectSource.h"
#include "model/ToolError.h"
#include "projects/DefList.h"

namespace spriteloom::projects {

namespace {

bool IsH3lExtension(const std::string& extension) {
    static const std::string kH3l = ".h3l";
    // The sizes are compared first because std::equal walks the length of `extension` over kH3l.
    return extension.size() == kH3l.size() &&
           std::equal(extension.begin(), extension.end(), kH3l.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string Flag(bool checked) { return checked ? "TRUE" : "FALSE"; }

// A frame path as written: its last three characters replaced by "bmp", or by "png" for a path
// ending in ".png" in any case.
std::string BmpPath(const std::string& path) {
    // The ending must be lowercase, since the loader finds the end of a closing path by its "p" or
    // "png": "walk.BMP" is written as "walk.bmp".
    return path.substr(0, path.size() >= 3 ? path.size() - 3 : 0) + (imaging::HasPngEnding(path) ? "png" : "bmp");
}

// The id part that closes group `group`: two blanks and the id, or nothing past the table.
std::string GroupIdPart(const model::GroupIdTable& ids, int group) {
    // Without an id the loader uses up no table entry for this line.
    if (group >= model::GroupIdTableSize) return "+";
    return "  " + std::to_string(static_cast<unsigned>(ids[static_cast<std::size_t>(group)])) + "+";
}

void RefuseLineBreak(const std::string& text, const std::string& what) {
    // A line feed inside a value would split it in two and shift every line after it.
    if (text.find('\n') != std::string::npos)
        throw ToolError("A DefList cannot hold a line break in " + what, text);
}

}  // namespace

std::string DefListText(const model::Workspace& workspace) {
    const model::Settings& s = workspace.settings;
    using model::Check;
    using model::Combo;
    using model::Edit;

    for (Edit edit : {Edit::DefFile, Edit::FixedWidth, Edit::FixedHeight, Edit::NameMask, Edit::OffsetX, Edit::OffsetY})
        RefuseLineBreak(s.edit(edit).text, model::SettingName(edit));
    for (const auto& entry : workspace.frames.entries()) RefuseLineBreak(entry.text, "a frame path");
    // A DefList line names a picture file as it stands. A frame taken from another DEF or turned
    // would come back as that file unturned (a DEF read as a picture is refused), so the project
    // would compile to another DEF: such a list is refused, not saved as something else.
    for (int i = 0; i < workspace.frames.size(); ++i) {
        const model::FrameEntry& entry = workspace.frames.at(i);
        if (entry.IsSeparator() || entry.source.IsFile()) continue;
        throw ToolError("A DefList cannot hold frame " + std::to_string(i + 1) + " (" +
                            model::FrameEntryLabel(entry.text, entry.source) + "): it names picture files as they " +
                            "stand, not " + (entry.source.defFrame ? "a frame of another DEF" : "a flipped picture") +
                            "; keep the animation file as the project, or put the picture in a file of its own",
                        entry.text);
    }

    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out += "\r\n";
    };
    line(std::to_string(s.combo(Combo::Encoding).itemIndex));
    line(std::to_string(s.combo(Combo::DefType).itemIndex));
    line(s.edit(Edit::DefFile).text + (s.anyRuns ? std::string(kAnyRunsMark) : std::string()));
    line(Flag(s.IsChecked(Check::Shadow)));
    line(Flag(s.IsChecked(Check::LightBorder)));
    line(Flag(s.IsChecked(Check::FixedSize)));
    line(s.edit(Edit::FixedWidth).text);
    line(s.edit(Edit::FixedHeight).text);
    line(s.edit(Edit::NameMask).text);
    line(std::to_string(s.combo(Combo::MonsterType).itemIndex));
    line(Flag(s.IsChecked(Check::PaletteCheck)));
    line(Flag(s.IsChecked(Check::FixedOffsetX)));
    line(Flag(s.IsChecked(Check::FixedOffsetY)));
    line(s.edit(Edit::OffsetX).text);
    line(s.edit(Edit::OffsetY).text);

    // A frame followed by a separator carries that separator's id on its own line; a separator
    // that follows no frame gets a line of its own.
    const auto& entries = workspace.frames.entries();
    int group = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].IsSeparator()) {
            line(GroupIdPart(workspace.groupIds, group++));
        } else if (i + 1 < entries.size() && entries[i + 1].IsSeparator()) {
            line(BmpPath(entries[i].text) + GroupIdPart(workspace.groupIds, group++));
            ++i;
        } else {
            line(BmpPath(entries[i].text));
        }
    }
    return out;
}

std::filesystem::path H3lFileName(const std::filesystem::path& chosen) {
    std::filesystem::path name = chosen;
    if (!IsH3lExtension(name.extension().string())) name.replace_extension(".H3L");
    return name;
}

std::optional<std::filesystem::path> SaveDefList(model::Workspace& workspace, const std::filesystem::path& chosen) {
    if (workspace.frames.empty()) return std::nullopt;
    std::filesystem::path target = H3lFileName(workspace.Resolve(chosen));
    workspace.workingFolder = target.parent_path();
    workspace.CloseLastGroup();

    std::string text = DefListText(workspace);
    AtomicFileWriter writer(target);
    writer.Write(text);
    writer.Commit();
    return target;
}

}  // namespace spriteloom::projects
