/*
 * Keeps an ordered list of frame entries in which an entry whose text equals the separator closes
 * a group, together with a sorted set of selected rows and one current row. Operations that
 * rebuild the list first work out the new order, replace the entries, and only then call
 * SetSelection, since that checks rows against the size the list has by then. Insertions go
 * through InsertEntries, which shifts the selected rows so that they keep naming the same entries.
 * Groups are not stored: they are found by scanning for separators, so moving or deleting one
 * regroups the frames around it.
 */
#include "model/FrameList.h"

#include <algorithm>
#include <utility>

#include "model/ToolError.h"

namespace spriteloom::model {

// The parentheses matter: with braces, 94 would be taken as a character and the string would be
// two characters long.
const std::string GroupSeparator(94, '-');

bool IsSeparator(const std::string& text) { return text == GroupSeparator; }

namespace {
[[noreturn]] void OutOfBounds(int index) {
    throw ToolError("List index out of bounds (" + std::to_string(index) + ")");
}

// The indexes of `rows` that lie in a list of `size` entries, sorted, each once.
std::vector<int> RowsInList(const std::vector<int>& rows, int size) {
    // Callers rely on the result being sorted and free of duplicates: for a list of 4, {3, -1, 1,
    // 3, 9} gives {1, 3}.
    std::vector<int> kept;
    for (int row : rows)
        if (row >= 0 && row < size) kept.push_back(row);
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
}
}  // namespace

const FrameEntry& FrameList::at(int index) const {
    if (index < 0 || index >= size()) OutOfBounds(index);
    return entries_[static_cast<std::size_t>(index)];
}

// The binary search works only because every change to the selected rows leaves them sorted.
bool FrameList::IsSelected(int index) const { return std::binary_search(selected_.begin(), selected_.end(), index); }

void FrameList::SetSelection(int index) {
    if (index >= 0 && index < size()) {
        selection_ = index;
        selected_ = {index};
    } else {
        selection_ = -1;
        selected_.clear();
    }
}

void FrameList::SetSelection(const std::vector<int>& rows, int current) {
    std::vector<int> all = rows;
    // Added without looking whether it is there already, as RowsInList drops the repeat: rows {4,
    // 2} with current 2 become {2, 4}.
    if (current >= 0 && current < size()) all.push_back(current);
    selected_ = RowsInList(all, size());
    if (current >= 0 && current < size()) {
        selection_ = current;
    } else {
        // Without a valid current row the last selected one takes its place, so the current row is
        // -1 only when nothing is selected.
        selection_ = selected_.empty() ? -1 : selected_.back();
    }
}

void FrameList::SelectAll() {
    selected_.resize(entries_.size());
    for (int i = 0; i < size(); ++i) selected_[static_cast<std::size_t>(i)] = i;
    // A current row that is already set stays, so selecting everything does not change which entry
    // is current.
    if (selection_ < 0 && !entries_.empty()) selection_ = 0;
}

void FrameList::SetMark(int index, bool mark) {
    if (index < 0 || index >= size()) OutOfBounds(index);
    entries_[static_cast<std::size_t>(index)].mark = mark;
}

void FrameList::Append(const std::string& text, bool mark, const FrameSource& source) {
    entries_.push_back({text, mark, source});
}

std::string FrameEntryLabel(const std::string& text, const FrameSource& source) {
    std::string label = text;
    if (source.defFrame)
        label += ", group " + std::to_string(source.defFrame->group) + ", frame " + std::to_string(source.defFrame->frame);
    if (source.mirrorRows) label += ", mirrored";
    if (source.upsideDown) label += ", upside down";
    return label;
}

void FrameList::InsertEntries(int at, std::vector<FrameEntry> added) {
    // `at` must lie from 0 to size(). The count is taken first, because the entries are moved out
    // of `added` below.
    const int count = static_cast<int>(added.size());
    entries_.insert(entries_.begin() + at, std::make_move_iterator(added.begin()),
                    std::make_move_iterator(added.end()));
    // The selection stays on the same entries.
    for (int& row : selected_)
        if (row >= at) row += count;
    // With no current row the value is -1, which is below every valid `at`, so it stays -1.
    if (selection_ >= at) selection_ += count;
}

void FrameList::InsertAfterSelection(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    std::vector<FrameEntry> added;
    added.reserve(paths.size());
    for (const std::string& path : paths) added.push_back({path, false});
    if (selected_.empty()) {
        // Read before the insertion, after which the list is no longer empty.
        const bool wasEmpty = entries_.empty();
        const int count = static_cast<int>(added.size());
        InsertEntries(size(), std::move(added));
        if (wasEmpty) {
            std::vector<int> rows;
            for (int i = 0; i < count; ++i) rows.push_back(i);
            SetSelection(rows, count - 1);
        }
        return;
    }
    const int at = selected_.back() + 1;
    const int count = static_cast<int>(added.size());
    InsertEntries(at, std::move(added));
    std::vector<int> rows;
    for (int i = 0; i < count; ++i) rows.push_back(at + i);
    // With rows 1 and 3 selected and two paths, the new entries take rows 4 and 5, both are
    // selected and 5 is current.
    SetSelection(rows, at + count - 1);
}

void FrameList::Delete(int index) {
    if (index < 0 || index >= size()) OutOfBounds(index);
    entries_.erase(entries_.begin() + index);
    SetSelection(-1);
}

int FrameList::DeleteSelected() {
    if (selected_.empty()) return 0;
    const int first = selected_.front();
    std::vector<FrameEntry> kept;
    // The subtraction cannot wrap, because the selected rows are distinct and all within the list.
    kept.reserve(entries_.size() - selected_.size());
    std::size_t next = 0;
    for (int i = 0; i < size(); ++i) {
        // Both sequences ascend, so one pass with a single cursor into the selected rows finds
        // every entry to drop.
        if (next < selected_.size() && selected_[next] == i) {
            ++next;
            continue;
        }
        kept.push_back(std::move(entries_[static_cast<std::size_t>(i)]));
    }
    // Counted before SetSelection replaces the selected rows.
    const int deleted = static_cast<int>(selected_.size());
    entries_ = std::move(kept);
    // Deleting rows 1 and 3 of five selects row 1, which was row 2. Deleting rows 3 and 4 leaves
    // three entries, so row 3 is outside the list and nothing is selected.
    SetSelection(first);
    return deleted;
}

bool FrameList::MoveSelection(int delta) {
    if (selected_.empty() || (delta != -1 && delta != 1)) return false;
    if (delta < 0 && selected_.front() == 0) return false;
    if (delta > 0 && selected_.back() == size() - 1) return false;
    // Up: each selected entry, from the top, changes places with the one above it; down: from
    // the bottom, with the one below. Unselected entries between them keep their order.
    auto swapWith = [this, delta](int row) {
        std::swap(entries_[static_cast<std::size_t>(row)], entries_[static_cast<std::size_t>(row + delta)]);
    };
    if (delta < 0) {
        // Moving rows 1 and 2 of A B C up gives B A C, then B C A. In the opposite order the
        // second swap would carry C on to the top, giving C A B.
        for (int row : selected_) swapWith(row);
    } else {
        for (auto it = selected_.rbegin(); it != selected_.rend(); ++it) swapWith(*it);
    }
    // Adding the same step to each row keeps them sorted, and the checks above keep them within
    // the list.
    for (int& row : selected_) row += delta;
    if (selection_ >= 0) selection_ += delta;
    return true;
}

bool FrameList::MoveRows(const std::vector<int>& rows, int before) {
    const std::vector<int> moved = RowsInList(rows, size());
    if (moved.empty()) return false;
    before = std::clamp(before, 0, size());
    const int current = selection_;
    std::vector<FrameEntry> block, rest;
    int at = 0;        // where the block goes among the entries that stay
    int currentAt = -1;  // the current entry's place within the block
    std::size_t next = 0;
    for (int i = 0; i < size(); ++i) {
        auto& entry = entries_[static_cast<std::size_t>(i)];
        if (next < moved.size() && moved[next] == i) {
            ++next;
            if (i == current) currentAt = static_cast<int>(block.size());
            block.push_back(std::move(entry));
        } else {
            // Only entries that stay count towards the target. Moving rows 1 and 3 of A B C D E
            // before row 4 counts A and C, so the block goes in at 2 and the result is A C B D E.
            if (i < before) ++at;
            rest.push_back(std::move(entry));
        }
    }
    const int count = static_cast<int>(block.size());
    rest.insert(rest.begin() + at, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    entries_ = std::move(rest);
    std::vector<int> selection;
    for (int i = 0; i < count; ++i) selection.push_back(at + i);
    // The current entry stays current when it is among those moved; otherwise the last of the
    // block becomes current.
    SetSelection(selection, currentAt >= 0 ? at + currentAt : at + count - 1);
    // The order changed unless the block stood together where it now stands.
    return !(moved.front() == at && moved.back() == at + count - 1);
}

void FrameList::AddSeparator() { entries_.push_back({GroupSeparator, false}); }

int FrameList::InsertSeparatorAfter(int index) {
    const int at = (index >= 0 && index < size()) ? index + 1 : size();
    InsertEntries(at, {FrameEntry{GroupSeparator, false}});
    return at;
}

void FrameList::Clear() {
    entries_.clear();
    SetSelection(-1);
}

int FrameList::FindNearSeparator(int start) const {
    for (int i = start;; ++i) {
        // This check is what ends the loop when no separator follows, and it also refuses a
        // negative start. The result can equal size(), when the separator found is the last entry.
        if (i < 0 || i >= size()) OutOfBounds(i);
        if (entries_[static_cast<std::size_t>(i)].IsSeparator()) return i + 1;
    }
}

std::vector<int> FrameList::FramesOfGroupAt(int index) const {
    std::vector<int> frames;
    if (index < 0 || index >= size()) return frames;
    // Starting one row before a separator makes it count with the group it closes. With frames at
    // 0 and 1, a separator at 2 and a frame at 3, index 2 gives {0, 1} and index 3 gives {3}. A
    // separator right after another gives no frames.
    int first = entries_[static_cast<std::size_t>(index)].IsSeparator() ? index - 1 : index;
    while (first >= 0 && !entries_[static_cast<std::size_t>(first)].IsSeparator()) --first;
    for (int i = first + 1; i < size() && !entries_[static_cast<std::size_t>(i)].IsSeparator(); ++i) frames.push_back(i);
    return frames;
}

int FrameList::SeparatorCount() const {
    int n = 0;
    for (const auto& e : entries_) n += e.IsSeparator() ? 1 : 0;
    return n;
}

}  // namespace spriteloom::model
