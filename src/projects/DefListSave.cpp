/*
 * Turns a workspace into DefList text and puts it on disk. SaveDefList fixes the target name,
 * moves the working folder, closes the last group and builds the whole text before it opens the
 * writer. The text is positional: header lines carry no names, and a running group counter pairs
 * separators with ids, so the order here must match what LoadDefList reads.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "imaging/FrameFile.h"
#include "model/FileIo.h"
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

    const std::pair<Edit, const char*> texts[] = {{Edit::Edit3, "Edit3"}, {Edit::Edit1, "Edit1"},
                                                  {Edit::Edit2, "Edit2"}, {Edit::Edit4, "Edit4"},
                                                  {Edit::Edit5, "Edit5"}, {Edit::Edit6, "Edit6"}};
    for (const auto& [edit, name] : texts) RefuseLineBreak(s.edit(edit).text, std::string("the text of ") + name);
    for (const auto& entry : workspace.frames.entries()) RefuseLineBreak(entry.text, "a frame path");

    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out += "\r\n";
    };
    // These 15 lines follow the order in which ReadHeader takes them.
    line(std::to_string(s.combo(Combo::ComboBox2).itemIndex));
    line(std::to_string(s.combo(Combo::ComboBox1).itemIndex));
    line(s.edit(Edit::Edit3).text);
    line(Flag(s.IsChecked(Check::CB2)));
    line(Flag(s.IsChecked(Check::CB3)));
    line(Flag(s.IsChecked(Check::CB4)));
    line(s.edit(Edit::Edit1).text);
    line(s.edit(Edit::Edit2).text);
    line(s.edit(Edit::Edit4).text);
    line(std::to_string(s.combo(Combo::ComboBox3).itemIndex));
    line(Flag(s.IsChecked(Check::CheckBox2)));
    line(Flag(s.IsChecked(Check::CB5)));
    line(Flag(s.IsChecked(Check::CB6)));
    line(s.edit(Edit::Edit5).text);
    line(s.edit(Edit::Edit6).text);

    // A frame followed by a separator carries that separator's id on its own line; a separator
    // that follows no frame gets a line of its own.
    const auto& entries = workspace.frames.entries();
    int group = 0;
    // Frames a.bmp and b.bmp, then two separators, with ids 0 and 5, give "a.bmp", "b.bmp  0+" and
    // "  5+".
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].IsSeparator()) {
            line(GroupIdPart(workspace.groupIds, group++));
        } else if (i + 1 < entries.size() && entries[i + 1].IsSeparator()) {
            line(BmpPath(entries[i].text) + GroupIdPart(workspace.groupIds, group++));
            // The separator went out with its frame, so it is skipped, or it would be written
            // again with the next group's id.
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
    // Resolved before the working folder moves, because a relative name counts from the old one.
    std::filesystem::path target = H3lFileName(workspace.Resolve(chosen));
    workspace.workingFolder = target.parent_path();
    // Without a closing separator the last group's id would not be written.
    if (!workspace.frames.EndsWithSeparator()) workspace.Button5Click();

    std::string text = DefListText(workspace);
    // The text is complete by now, so a refused line break never reaches the writer.
    AtomicFileWriter writer(target);
    writer.Write(text);
    writer.Commit();
    return target;
}

}  // namespace spriteloom::projects
