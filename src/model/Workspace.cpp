#include "model/Workspace.h"

namespace spriteloom::model {

void Workspace::FormCreate(const std::filesystem::path& folder) {
    settings = Settings();
    startFolder = folder;
    workingFolder = folder;
}

void Workspace::Button5Click() {
    frames.AddSeparator();
    SeparatorRefresh();
}

void Workspace::SeparatorRefresh() { separatorCountText = std::to_string(frames.SeparatorCount()); }

std::filesystem::path Workspace::Resolve(const std::string& path) const {
    return Resolve(std::filesystem::path(path));
}

std::filesystem::path Workspace::Resolve(const std::filesystem::path& path) const {
    if (path.is_absolute() || workingFolder.empty()) return path;
    return workingFolder / path;
}

}  // namespace spriteloom::model
