/*
 * Settles the target name, asks before replacing what is there, and leaves the writing to
 * SaveDefList. An empty frame list ends it before any question.
 */
#include "projects/SaveDefListAs.h"

#include <system_error>

#include "projects/DefList.h"

namespace spriteloom::projects {

std::string ReplaceQuestion(const std::filesystem::path& file) {
    return file.filename().string() + " already exists.\nDo you want to replace it?";
}

std::optional<std::filesystem::path> SaveDefListAs(model::Workspace& workspace, Prompter& prompter,
                                                   const std::filesystem::path& chosen) {
    if (workspace.frames.empty()) return std::nullopt;
    const std::filesystem::path target = H3lFileName(workspace.Resolve(chosen));
    std::error_code error;
    // symlink_status looks at the name itself, so a link whose target is gone still counts as
    // existing and is asked about.
    if (std::filesystem::symlink_status(target, error).type() != std::filesystem::file_type::not_found &&
        !error && !prompter.confirm(ReplaceQuestion(target), ReplaceCaption)) {
        return std::nullopt;
    }
    return SaveDefList(workspace, target);
}

}  // namespace spriteloom::projects
