#include "model/FrameList.h"

#include <utility>

#include "model/ToolError.h"

namespace spriteloom::model {

const std::string GroupSeparator(94, '-');

bool IsSeparator(const std::string& text) { return text == GroupSeparator; }

namespace {
[[noreturn]] void OutOfBounds(int index) {
    throw ToolError("List index out of bounds (" + std::to_string(index) + ")");
}
}  // namespace

const FrameEntry& FrameList::at(int index) const {
    if (index < 0 || index >= size()) OutOfBounds(index);
    return entries_[static_cast<std::size_t>(index)];
}

void FrameList::SetSelection(int index) { selection_ = (index >= 0 && index < size()) ? index : -1; }

void FrameList::SetMark(int index, bool mark) {
    if (index < 0 || index >= size()) OutOfBounds(index);
    entries_[static_cast<std::size_t>(index)].mark = mark;
}

void FrameList::Append(const std::string& text, bool mark) { entries_.push_back({text, mark}); }

void FrameList::InsertAfterSelection(const std::string& path) {
    entries_.push_back({path, false});
    if (selection_ < 0) return;
    // Move the text up one place at a time; marks keep their places.
    for (int i = size() - 1; i > selection_ + 1; --i) {
        std::swap(entries_[static_cast<std::size_t>(i)].text, entries_[static_cast<std::size_t>(i - 1)].text);
    }
}

void FrameList::Delete(int index) {
    if (index < 0 || index >= size()) OutOfBounds(index);
    entries_.erase(entries_.begin() + index);
    selection_ = -1;
}

void FrameList::AddSeparator() { entries_.push_back({GroupSeparator, false}); }

void FrameList::Clear() {
    entries_.clear();
    selection_ = -1;
}

int FrameList::FindNearSeparator(int start) const {
    for (int i = start;; ++i) {
        if (i < 0 || i >= size()) OutOfBounds(i);
        if (entries_[static_cast<std::size_t>(i)].IsSeparator()) return i + 1;
    }
}

int FrameList::SeparatorCount() const {
    int n = 0;
    for (const auto& e : entries_) n += e.IsSeparator() ? 1 : 0;
    return n;
}

}  // namespace spriteloom::model
