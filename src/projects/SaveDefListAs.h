#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "model/Prompter.h"
#include "model/Workspace.h"

namespace spriteloom::projects {

// The question asked before a file that is already there is replaced.
std::string ReplaceQuestion(const std::filesystem::path& file);
inline constexpr const char* ReplaceCaption = "Warning";

// "Save As DefList" once the dialog was confirmed with `chosen`: when the file it would write
// (H3lFileName of the chosen name, relative to the working folder) already exists, asks
// ReplaceQuestion first, and Cancel writes and changes nothing; then SaveDefList. Returns the
// file written, nothing when nothing was written.
std::optional<std::filesystem::path> SaveDefListAs(model::Workspace& workspace, Prompter& prompter,
                                                   const std::filesystem::path& chosen);

}  // namespace spriteloom::projects
