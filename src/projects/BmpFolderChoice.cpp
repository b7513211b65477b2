/*
 * Keeps the dialog's items, selected index and text in step: browsing appends a folder and selects
 * it, typing drops the selection, and the load's folder is taken from the index alone.
 */
#include "projects/BmpFolderChoice.h"

#include <filesystem>

namespace spriteloom::projects {

std::string WithTrailingSeparator(const std::string& folder) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder;
    return folder + static_cast<char>(std::filesystem::path::preferred_separator);
}

void BmpFolderChoice::BitBtn1Click(const std::optional<std::string>& chosenFolder) {
    if (!chosenFolder || chosenFolder->empty()) return;
    items_.push_back(WithTrailingSeparator(*chosenFolder));
    Select(static_cast<int>(items_.size()) - 1);
}

void BmpFolderChoice::Select(int index) {
    if (index >= 0 && index < static_cast<int>(items_.size())) {
        itemIndex_ = index;
        text_ = items_[static_cast<std::size_t>(index)];
    } else {
        // The text field keeps what it showed before.
        itemIndex_ = -1;
    }
}

void BmpFolderChoice::TypeText(const std::string& text) {
    text_ = text;
    itemIndex_ = -1;
}

std::string BmpFolderChoice::BmpFolder() const {
    // Both 0 ("Default") and -1 (no selection) give an empty string, so LoadDefList leaves the
    // paths as stored.
    return itemIndex_ > 0 ? items_[static_cast<std::size_t>(itemIndex_)] : std::string();
}

}  // namespace spriteloom::projects
