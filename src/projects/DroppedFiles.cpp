/*
 * Tells dropped files apart by the ending of their names, compared in lower case, without opening
 * them. The sorting goes over the drop twice: first for a project, which ends the search, and only
 * then for DEF files and frames.
 */
#include "projects/DroppedFiles.h"

#include "imaging/FrameReference.h"
#include "projects/AnimationJson.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace spriteloom::projects {

namespace {
std::string LowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    // The lambda takes an unsigned char because tolower is undefined for the negative values a
    // plain char can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}
}  // namespace

// Declared with the animation reader, and defined here beside the other endings that tell the
// kinds of input apart.
bool HasJsonEnding(const std::filesystem::path& file) { return LowerExtension(file) == ".json"; }

bool IsProjectFile(const std::filesystem::path& file) {
    return LowerExtension(file) == ".h3l" || HasJsonEnding(file) || imaging::HasAsepriteEnding(file);
}

bool IsDefFile(const std::filesystem::path& file) { return LowerExtension(file) == ".def"; }

DroppedFiles SortDroppedFiles(const std::vector<std::filesystem::path>& dropped) {
    DroppedFiles sorted;
    // This pass runs to the end before anything is collected, so a project dropped last still wins
    // over pictures before it.
    for (const auto& file : dropped) {
        if (IsProjectFile(file)) {
            sorted.project = file;
            sorted.frames.clear();
            return sorted;
        }
    }
    for (const auto& file : dropped) {
        std::error_code error;
        // With an error code the test does not throw; a path that cannot be queried counts as no
        // folder and is kept below by its ending.
        if (std::filesystem::is_directory(file, error)) continue;
        if (IsDefFile(file)) {
            sorted.defs.push_back(file);
        } else {
            sorted.frames.push_back(file.string());
        }
    }
    return sorted;
}

}  // namespace spriteloom::projects
