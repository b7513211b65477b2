#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/FrameCanvas.h"
#include "model/FrameList.h"
#include "model/FrameSize.h"
#include "model/GroupIdTable.h"
#include "model/ProjectSource.h"
#include "model/Prompter.h"
#include "model/Settings.h"
#include "model/ToolError.h"

namespace spriteloom::model {

// The question asked before the frame list is cleared ("New", the creature wizard).
inline constexpr const char* ClearListQuestion = "list of bmp will be clear, continue?";
inline constexpr const char* ClearListCaption = "Warning";

// What an undo step restores: the frame list (its selection too), the settings, the group ids,
// the working folder that relative paths resolve against, and where the work was read from and
// is saved to.
struct WorkspaceState {
    FrameList frames;
    Settings settings;
    GroupIdTable groupIds{};
    std::filesystem::path workingFolder;
    ProjectSource source;  // where the list and settings were read from
    std::filesystem::path projectFile;

    // The same list (texts and marks), settings and group ids: the selection, the folders and
    // the files are no change of the user's work.
    bool SameWork(const WorkspaceState& other) const {
        return frames.entries() == other.frames.entries() && settings == other.settings && groupIds == other.groupIds;
    }
};

// The state the main window owns: the frame list, the settings, the group-id table, the folder
// the tool started in and the working folder that relative paths resolve against. The working
// folder starts as the start folder; it follows the project and wizard dialogs, which leave it
// at the folder of the file chosen. The process's own current folder is never changed.
//
// The rules of the list and its settings live here, one copy each; the window's handlers and
// the creature wizard call them and then draw the state. Frame files are read through a
// FrameSizeReader that the caller passes in.
struct Workspace {
    FrameList frames;
    Settings settings;
    GroupIdTable groupIds{};
    std::filesystem::path startFolder;
    std::filesystem::path workingFolder;
    // The counter beside "Number Separator:" (Label8).
    std::string separatorCountText = "0";
    // The project the list and settings were read from, with the line of each (the DefList
    // loader records it); messages about a setting or an entry name that line.
    ProjectSource source;
    // The project file that "Save" writes the work to: the DefList last read whole or saved;
    // empty when the work has none (after "New", the wizard, a JSON animation, a failed read).
    std::filesystem::path projectFile;
    // The alpha threshold of soft edges in true-colour frames (imaging::MapOntoPalette): 0 for
    // none. A setting of the window and the command line, not of the project: a DefList does not
    // hold it, and undo does not take it back.
    int alphaThreshold = 0;
    // The common canvas every frame is put on before the compile (imaging/CanvasPlacement):
    // none, a size or the largest frame's, with its anchor. Like the alpha threshold a setting
    // of the window and the command line, not of the project.
    std::optional<FrameCanvas> canvas;

    // The window's creation: the start-up settings and both folders set to `folder`.
    void Start(const std::filesystem::path& folder);

    WorkspaceState State() const;
    // Puts a state back and refreshes the separator count.
    void Restore(const WorkspaceState& state);
    // Whether the workspace is in `state`, selection and working folder included.
    bool Holds(const WorkspaceState& state) const;
    // Whether its list, settings and group ids are those of `state` (WorkspaceState::SameWork).
    bool HoldsWorkOf(const WorkspaceState& state) const;

    // "ADD File" once the file dialog has closed (and files dropped on the list): `chosen` (full
    // paths in the dialog's order, none when the user cancelled) is inserted after the
    // selection in that order and selected (FrameList::InsertAfterSelection), then the one-file
    // rule runs, whether files were chosen or not. A failed read raises ToolError; the inserted
    // entries stay. With the monster type "Custom", files that open a group after the last
    // separator give that group the next free id (GroupOpened).
    void AddFiles(const std::vector<std::string>& chosen, const FrameSizeReader& read);

    // "Cut File (Key: Delete)": deletes every selected entry with its mark; the entry that moved
    // up into the place of the first one is selected (none past the end); the count refreshed;
    // then the empty-list rule. Returns false, changing nothing, when nothing is selected. With
    // the monster type "Custom" a deleted separator's group is gone from the GroupIdTable: its
    // frames join the group after it, which keeps its id, as do the groups after that
    // (RemoveGroupId).
    bool RemoveSelected();

    // Alt+Up / Alt+Down: the selected entries one place up (-1) or down (+1), the count
    // refreshed. Returns whether anything moved.
    bool MoveSelection(int delta);

    // A drag within the list: the entries at `rows` to the place of entry `before` (an index of
    // the list as it was, size() for the end), selected afterwards. Returns whether the order
    // changed.
    bool MoveRows(const std::vector<int>& rows, int before);

    // "Insert separator here" and Ctrl+Enter: a GroupSeparator right after entry `index` (at the
    // end with no such entry), then the count refreshed. With the monster type "Custom" the
    // group the new separator closes is a new group with an id of its own (see GroupAdded).
    void InsertSeparatorAfter(int index);

    // "AddSeparator": a GroupSeparator at the end of the list, whatever the selection, then the
    // count refreshed. The new separator is selected, so that the files added next go after
    // it, into the next group. With "Custom" its group gets an id of its own, as above.
    void AddSeparator();

    // The save's closing separator (the compile closes the last group in its plan): appended when
    // the list does not end with one (the count refreshed); the selection stays.
    void CloseLastGroup();

    // "New": on a list that is not empty, asks ClearListQuestion; on OK clears the list, sets
    // every group id to 0 and refreshes the count. No other setting changes. Returns whether the
    // list was cleared (false for an empty list, which asks nothing, and for Cancel).
    bool ClearList(Prompter& prompter);

    // The user set the mark of entry `index` to `mark`: the selection moves one entry down when
    // there is an entry below. Returns false, changing nothing, for an index outside the list.
    bool SetMark(int index, bool mark);

    // "One file fills fixedWidth/fixedHeight": when a list of files (the main list's texts, or the files of
    // a wizard step) holds exactly one entry, that file's width and height go into fixedWidth and
    // fixedHeight, in decimal. A failed read raises ToolError and leaves both as they were.
    void OneFileFillsFixedSize(const std::vector<std::string>& files, const FrameSizeReader& read);

    // "An empty list resets them to 0": a list of files that has been emptied puts "0" into
    // fixedWidth and fixedHeight.
    void EmptyListResetsFixedSize(const std::vector<std::string>& files);

    // The texts of the main list's entries, in order, as a list of files for the rules above.
    std::vector<std::string> FrameTexts() const;

    // Counts the separators into the "Number Separator:" counter.
    void SeparatorRefresh();

    // A refusal of the setting `control`: `text` (what is wrong, the tool's own text first)
    // followed by the setting's name and, while it holds what a line of the project held, that
    // line, as in "'x' is not a valid integer value (\"X:\", the absolute X offset, line 14)".
    // The project is the detail when a line is named.
    ToolError SettingError(SettingControl control, const std::string& text) const;

    // The integer an edit field holds (StrToInt); a text that is none raises SettingError.
    std::int32_t EditInteger(Edit field) const;

    // The line entry `index` of the list was read from, 0 for none (see ProjectSource).
    int EntryLine(int index) const { return source.EntryLine(frames, index); }

    // A path as the tool uses it: relative paths resolve against the working folder.
    std::filesystem::path Resolve(const std::string& path) const;
    std::filesystem::path Resolve(const std::filesystem::path& path) const;

private:
    // The separator at list index `separator` was put in. With the monster type "Custom" (whose
    // ids are the GroupIdTable's, one entry per group in list order) the group it closes is the
    // new one: the groups after it keep their ids and it gets the next free id (InsertGroupId),
    // where it would otherwise take an entry another group holds. Other monster types count
    // their ids and change nothing here.
    void GroupAdded(int separator);
    // Frames were put (added or moved) after the last separator of a list that ended with one,
    // or that separator moved up past frames: with "Custom" the
    // group they open (the compile's last, which has no separator yet) gets the next free id,
    // where it would otherwise take whatever entry the table holds at its place (0 after "New",
    // the id of another group as often as not).
    void GroupOpened();
    void FillFixedSize(const std::string& file, const FrameSizeReader& read);
    void ResetFixedSize();
};

}  // namespace spriteloom::model
