#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spriteloom::model {

// The entry that closes a frame group: exactly 94 hyphen-minus characters.
extern const std::string GroupSeparator;

bool IsSeparator(const std::string& text);

// A frame of a DEF file: the group of that id and the frame at that place in it (from 0).
struct DefFrameRef {
    std::uint32_t group = 0;
    std::uint32_t frame = 0;
    bool operator==(const DefFrameRef&) const = default;
};

// Where an entry's picture comes from beyond "the picture file it names": a frame of the DEF
// file it names, and the flips the game's engine applies to a frame of an animation file.
// Every reader of the list's frames reads an entry through its source (compiler/FrameSource).
struct FrameSource {
    std::optional<DefFrameRef> defFrame;  // the entry's path names a DEF; its picture is this frame
    bool mirrorRows = false;              // each row read right to left
    bool upsideDown = false;              // the rows read bottom to top
    // The picture is the named file's, as it stands.
    bool IsFile() const { return !defFrame && !mirrorRows && !upsideDown; }
    bool operator==(const FrameSource&) const = default;
};

// How an entry with a source shows in texts: "a.def, group 2, frame 0, mirrored, upside down";
// the path alone for a plain file.
std::string FrameEntryLabel(const std::string& text, const FrameSource& source);

struct FrameEntry {
    std::string text;   // a BMP path, or GroupSeparator
    bool mark = false;  // selects the frame for the light border
    FrameSource source; // a plain file but for frames of animation files

    bool IsSeparator() const { return model::IsSeparator(text); }
    bool operator==(const FrameEntry&) const = default;
};

// The ordered frame list of the main window with its selection: any set of entries, and among
// them the current one (the entry the user last clicked or moved to), -1 for none.
class FrameList {
public:
    int size() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    const std::vector<FrameEntry>& entries() const { return entries_; }
    const FrameEntry& at(int index) const;

    // The current entry: the one the preview shows; -1 for none.
    int selection() const { return selection_; }
    // Every selected entry, in list order (the current one among them).
    const std::vector<int>& selectedRows() const { return selected_; }
    bool IsSelected(int index) const;

    // Selects one entry. Any value outside the list means no selection.
    void SetSelection(int index);
    // Selects `rows` (indexes outside the list are dropped) with `current` as the current one;
    // a current entry that is not among them is added.
    void SetSelection(const std::vector<int>& rows, int current);
    void SelectAll();

    void SetMark(int index, bool mark);

    // Appends an entry at the end (no reordering).
    void Append(const std::string& text, bool mark = false, const FrameSource& source = {});

    // Inserts `paths` as unmarked entries, in their order, right after the last selected entry,
    // and selects them (the last one current), so that the next files come after them. With no
    // selection they are appended; into an empty list they are then selected, otherwise nothing
    // is selected.
    void InsertAfterSelection(const std::vector<std::string>& paths);

    // Deletes the entry at `index` together with its mark. The selection is cleared.
    void Delete(int index);

    // Deletes every selected entry with its mark. The entry that moves up into the place of the
    // first one deleted is selected (none past the end). Returns how many were deleted.
    int DeleteSelected();

    // Moves every selected entry one place up (`delta` -1) or down (+1), keeping their order;
    // the selection moves with them. Nothing moves when one of them is already at that end.
    // Returns whether anything moved.
    bool MoveSelection(int delta);

    // Moves the entries at `rows` (any order, duplicates and indexes outside the list ignored)
    // so that they stand, in list order, where the entry `before` stood (an index of the list
    // before the move; size() for the end). They are selected afterwards. Returns whether the
    // order changed.
    bool MoveRows(const std::vector<int>& rows, int before);

    // Appends a GroupSeparator at the end, whatever the selection.
    void AddSeparator();

    // Inserts a GroupSeparator right after the entry `index` (at the end for an index outside
    // the list). The selection stays on the same entries. Returns the separator's index.
    int InsertSeparatorAfter(int index);

    void Clear();

    // From `start` on, the index of the first GroupSeparator plus one. Fails with
    // "List index out of bounds (%d)" when the scan runs off the end of the list.
    int FindNearSeparator(int start) const;

    int SeparatorCount() const;

    // The frame entries of the group that entry `index` belongs to (a separator belongs to the
    // group it closes; a last group no separator closes counts too), in list order; none for an
    // index outside the list.
    std::vector<int> FramesOfGroupAt(int index) const;

    bool EndsWithSeparator() const { return !entries_.empty() && entries_.back().IsSeparator(); }

    bool operator==(const FrameList&) const = default;

private:
    void InsertEntries(int at, std::vector<FrameEntry> added);

    std::vector<FrameEntry> entries_;
    std::vector<int> selected_;  // sorted, no duplicates
    int selection_ = -1;
};

}  // namespace spriteloom::model
