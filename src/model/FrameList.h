#pragma once

#include <string>
#include <vector>

namespace spriteloom::model {

// The entry that closes a frame group: exactly 94 hyphen-minus characters.
extern const std::string GroupSeparator;

bool IsSeparator(const std::string& text);

struct FrameEntry {
    std::string text;   // a BMP path, or GroupSeparator
    bool mark = false;  // selects the frame for the light border

    bool IsSeparator() const { return model::IsSeparator(text); }
    bool operator==(const FrameEntry&) const = default;
};

// The ordered frame list of the main window, with its single selection (-1 for none).
class FrameList {
public:
    int size() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    const std::vector<FrameEntry>& entries() const { return entries_; }
    const FrameEntry& at(int index) const;

    int selection() const { return selection_; }
    // Any value outside the list means no selection.
    void SetSelection(int index);

    void SetMark(int index, bool mark);

    // Appends an entry at the end (no reordering).
    void Append(const std::string& text, bool mark = false);

    // Appends `path` as an unmarked entry, then moves its text up to just after the selection by
    // exchanging neighbouring texts; the marks stay with their positions, so from selection + 1
    // on each mark belongs to the entry that moved into that place and the last place ends up
    // unmarked. With no selection the entry stays at the end.
    void InsertAfterSelection(const std::string& path);

    // Deletes the entry at `index` together with its mark. The selection is cleared.
    void Delete(int index);

    // Appends a GroupSeparator at the end, whatever the selection.
    void AddSeparator();

    void Clear();

    // From `start` on, the index of the first GroupSeparator plus one. Fails with
    // "List index out of bounds (%d)" when the scan runs off the end of the list.
    int FindNearSeparator(int start) const;

    int SeparatorCount() const;

    bool EndsWithSeparator() const { return !entries_.empty() && entries_.back().IsSeparator(); }

    bool operator==(const FrameList&) const = default;

private:
    std::vector<FrameEntry> entries_;
    int selection_ = -1;
};

}  // namespace spriteloom::model
