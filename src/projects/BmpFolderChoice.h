#pragma once

#include <optional>
#include <string>
#include <vector>

namespace spriteloom::projects {

// The state of the BMP folder dialog (TForm4) that a DefList load shows: the folders offered in
// its defType and the one selected. Item 0, "Default", keeps the paths as the project stores
// them; every later item is a folder ending in a path separator. One choice serves one load.
class BmpFolderChoice {
public:
    static constexpr const char* DefaultItem = "Default";

    const std::vector<std::string>& items() const { return items_; }
    int itemIndex() const { return itemIndex_; }
    // The combo box's text field.
    const std::string& text() const { return text_; }

    // BitBtn1Click with the folder browser's answer: nothing when the user cancelled. The folder
    // gets a trailing separator when it has none, is appended (even when already listed) and
    // selected.
    void BitBtn1Click(const std::optional<std::string>& chosenFolder);

    // A pick in the drop-down list; an index outside the items selects none.
    void Select(int index);

    // Text typed into the field: it selects no item, and is not used as a folder.
    void TypeText(const std::string& text);

    // The folder the load uses: the selected item when its index is above 0, else empty.
    std::string BmpFolder() const;

private:
    std::vector<std::string> items_{DefaultItem};
    int itemIndex_ = 0;
    std::string text_ = DefaultItem;
};

// `folder` with a trailing path separator ("/" or "\" already there is kept; an empty folder
// stays empty).
std::string WithTrailingSeparator(const std::string& folder);

}  // namespace spriteloom::projects
