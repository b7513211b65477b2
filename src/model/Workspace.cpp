/*
 * Edits the frame list and keeps what depends on it in step: the group ids, the separator count
 * text and the fixed size fields. Adding, removing and moving rows first note what they need from
 * the old list, then change it, then adjust the group ids if the monster type is "Custom". State
 * and Restore carry the whole work out and back as one value, which Holds and HoldsWorkOf compare
 * against. The remaining methods read integers from edit fields, build errors that name the
 * setting, and resolve relative paths against the working folder.
 */
#include "model/Workspace.h"

#include "model/PathText.h"
#include "model/StrToInt.h"

namespace spriteloom::model {

// Leaves the frames, the group ids and the project file as they are.
void Workspace::Start(const std::filesystem::path& folder) {
    settings = Settings();
    source = ProjectSource();
    startFolder = folder;
    workingFolder = folder;
}

WorkspaceState Workspace::State() const {
    return {frames, settings, groupIds, workingFolder, source, projectFile};
}

void Workspace::Restore(const WorkspaceState& state) {
    frames = state.frames;
    settings = state.settings;
    groupIds = state.groupIds;
    workingFolder = state.workingFolder;
    source = state.source;
    projectFile = state.projectFile;
    // The count text is not part of the state, so it has to be derived again from the restored
    // frames.
    SeparatorRefresh();
}

// The source is left out of the comparison, so a difference there alone still counts as holding
// the state.
bool Workspace::Holds(const WorkspaceState& state) const {
    return frames == state.frames && settings == state.settings && groupIds == state.groupIds &&
           workingFolder == state.workingFolder && projectFile == state.projectFile;
}

bool Workspace::HoldsWorkOf(const WorkspaceState& state) const {
    return frames.entries() == state.frames.entries() && settings == state.settings && groupIds == state.groupIds;
}

void Workspace::AddFiles(const std::vector<std::string>& chosen, const FrameSizeReader& read) {
    // Taken before the insertion: if the list ended with a separator and no longer does, the new
    // rows at its end have opened another group, which needs an id.
    const bool closed = !frames.empty() && frames.EndsWithSeparator();
    frames.InsertAfterSelection(chosen);
    if (closed && !frames.EndsWithSeparator()) GroupOpened();
    OneFileFillsFixedSize(FrameTexts(), read);
}

bool Workspace::RemoveSelected() {
    // With "Custom" each separator deleted takes its group's entry out of the table, so that the
    // groups after it keep their ids instead of each taking the one before's.
    std::vector<int> groupsGone;
    // The groups are numbered before the deletion, while the selected separators can still be
    // found.
    if (settings.monsterType.itemIndex == MonsterTypeCustom) {
        int group = 0;
        for (int i = 0; i < frames.size(); ++i) {
            if (!frames.entries()[static_cast<std::size_t>(i)].IsSeparator()) continue;
            if (frames.IsSelected(i)) groupsGone.push_back(group);
            ++group;
        }
    }
    if (frames.DeleteSelected() == 0) return false;
    // From the highest group down, so that a removal does not shift the entries still to go. For
    // groups 1 and 3, removing 1 first would move the entry of 3 to 2.
    for (auto group = groupsGone.rbegin(); group != groupsGone.rend(); ++group) RemoveGroupId(groupIds, *group);
    SeparatorRefresh();
    EmptyListResetsFixedSize(FrameTexts());
    return true;
}

bool Workspace::MoveSelection(int delta) {
    const bool closed = !frames.empty() && frames.EndsWithSeparator();
    if (!frames.MoveSelection(delta)) return false;
    if (closed && !frames.EndsWithSeparator()) GroupOpened();
    SeparatorRefresh();
    return true;
}

bool Workspace::MoveRows(const std::vector<int>& rows, int before) {
    const bool closed = !frames.empty() && frames.EndsWithSeparator();
    const bool moved = frames.MoveRows(rows, before);
    if (closed && !frames.EndsWithSeparator()) GroupOpened();
    SeparatorRefresh();
    return moved;
}

void Workspace::InsertSeparatorAfter(int index) {
    // The new separator is already in the list when GroupAdded counts, and its index is what the
    // list returns.
    GroupAdded(frames.InsertSeparatorAfter(index));
    SeparatorRefresh();
}

void Workspace::AddSeparator() {
    frames.AddSeparator();
    frames.SetSelection(frames.size() - 1);
    GroupAdded(frames.size() - 1);
    SeparatorRefresh();
}

void Workspace::GroupAdded(int separator) {
    if (settings.monsterType.itemIndex != MonsterTypeCustom) return;
    int group = 0;
    // The separators before the new one give its group's zero-based number. For frame, separator,
    // frame, new separator, frame, the group is 1 and there are 3 groups in all.
    for (int i = 0; i < separator; ++i) group += frames.entries()[static_cast<std::size_t>(i)].IsSeparator() ? 1 : 0;
    // The groups as the compile counts them: frames after the last separator are one more.
    const int groups = frames.SeparatorCount() + (frames.EndsWithSeparator() ? 0 : 1);
    InsertGroupId(groupIds, group, groups);
}

void Workspace::GroupOpened() {
    if (settings.monsterType.itemIndex != MonsterTypeCustom) return;
    // Groups count from 0, so the open group behind two separators has number 2, and 3 groups are
    // then in use.
    const int group = frames.SeparatorCount();
    // A group past the end of the table gets no id; writing one would be out of bounds.
    if (group >= GroupIdTableSize) return;
    groupIds[static_cast<std::size_t>(group)] = NextFreeGroupId(groupIds, group, group + 1);
}

void Workspace::CloseLastGroup() {
    // No GroupAdded here: the frames after the last separator already counted as a group, and
    // closing it adds none.
    if (!frames.EndsWithSeparator()) frames.AddSeparator();
    SeparatorRefresh();
}

bool Workspace::ClearList(Prompter& prompter) {
    if (frames.empty()) return false;
    if (!prompter.confirm(ClearListQuestion, ClearListCaption)) return false;
    frames.Clear();
    groupIds.fill(0);
    SeparatorRefresh();
    return true;
}

bool Workspace::SetMark(int index, bool mark) {
    if (index < 0 || index >= frames.size()) return false;
    frames.SetMark(index, mark);
    // The selection steps to the next row, so that repeated calls can walk down the list; on the
    // last row it stays put.
    if (index + 1 < frames.size()) frames.SetSelection(index + 1);
    return true;
}

void Workspace::OneFileFillsFixedSize(const std::vector<std::string>& files, const FrameSizeReader& read) {
    // Separators count as entries too, so this applies only while the whole list is a single row.
    if (files.size() == 1) FillFixedSize(files.front(), read);
}

void Workspace::EmptyListResetsFixedSize(const std::vector<std::string>& files) {
    if (files.empty()) ResetFixedSize();
}

std::vector<std::string> Workspace::FrameTexts() const {
    std::vector<std::string> texts;
    texts.reserve(frames.entries().size());
    for (const FrameEntry& entry : frames.entries()) texts.push_back(entry.text);
    return texts;
}

void Workspace::FillFixedSize(const std::string& file, const FrameSizeReader& read) {
    // The size is read before either field is written, so a reader that throws leaves both texts
    // unchanged.
    const FrameSize size = read(Resolve(file));
    settings.fixedWidth.text = std::to_string(size.width);
    settings.fixedHeight.text = std::to_string(size.height);
}

void Workspace::ResetFixedSize() {
    settings.fixedWidth.text = "0";
    settings.fixedHeight.text = "0";
}

void Workspace::SeparatorRefresh() { separatorCountText = std::to_string(frames.SeparatorCount()); }

ToolError Workspace::SettingError(SettingControl control, const std::string& text) const {
    const int line = source.SettingLine(settings, control);
    if (line == 0) return ToolError(text + " (" + SettingName(control) + ")");
    return ToolError(text + " (" + SettingName(control) + ", line " + std::to_string(line) + ")",
                     source.file().string());
}

std::int32_t Workspace::EditInteger(Edit field) const {
    std::int32_t value = 0;
    if (!TryStrToInt(settings.edit(field).text, value)) throw SettingError(field, NotAnIntegerText(settings.edit(field).text));
    return value;
}

std::filesystem::path Workspace::Resolve(const std::string& path) const {
    return Resolve(PathFromText(path));
}

std::filesystem::path Workspace::Resolve(const std::filesystem::path& path) const {
    // Without a working folder a relative path is returned unchanged, which leaves it relative to
    // the process's current directory.
    if (path.is_absolute() || workingFolder.empty()) return path;
    return workingFolder / path;
}

}  // namespace spriteloom::model
