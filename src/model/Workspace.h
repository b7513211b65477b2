#pragma once

#include <filesystem>
#include <string>

#include "model/FrameList.h"
#include "model/GroupIdTable.h"
#include "model/Settings.h"

namespace spriteloom::model {

// The state the main window owns: the frame list, the settings, the group-id table, the folder
// the tool started in and the working folder that relative paths resolve against. The working
// folder starts as the start folder; it follows the project and wizard dialogs, which leave it
// at the folder of the file chosen. The process's own current folder is never changed.
struct Workspace {
    FrameList frames;
    Settings settings;
    GroupIdTable groupIds{};
    std::filesystem::path startFolder;
    std::filesystem::path workingFolder;
    // The counter beside "Number Separator:" (Label8).
    std::string separatorCountText = "0";

    // The window's creation: the start-up settings and both folders set to `folder`.
    void FormCreate(const std::filesystem::path& folder);

    // "AddSeparator": a GroupSeparator at the end of the list, then the count refreshed.
    void Button5Click();

    // Counts the separators into the "Number Separator:" counter.
    void SeparatorRefresh();

    // A path as the tool uses it: relative paths resolve against the working folder.
    std::filesystem::path Resolve(const std::string& path) const;
    std::filesystem::path Resolve(const std::filesystem::path& path) const;
};

}  // namespace spriteloom::model
