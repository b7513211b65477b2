#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "model/Prompter.h"
#include "model/Workspace.h"

namespace spriteloom::projects {

// The file a DefList is saved as: the chosen name with its extension changed to ".H3L"
// ("proj.txt" gives "proj.H3L"; a name without an extension gets ".H3L").
std::filesystem::path H3lFileName(const std::filesystem::path& chosen);

// "Save As DefList" after the dialog was confirmed with `chosen`: appends the trailing
// separator when missing, writes the project atomically and returns the path written; returns
// nothing (and writes nothing) for an empty list. I/O failures raise ToolError.
std::optional<std::filesystem::path> SaveDefList(model::Workspace& workspace, const std::filesystem::path& chosen);

// The two file types of the load dialog: 1 the current variant (15 header lines), 2 the old
// variant (frame lines only).
enum class DefListVariant { Current = 1, Old = 2 };

struct DefListChoice {
    std::filesystem::path file;
    DefListVariant variant = DefListVariant::Current;
};

// "Load DefList". `choice` is empty when the dialog was cancelled. `chooseBmpFolder` is asked,
// after the header has been read, for the BMP folder (empty: paths as stored). Load failures
// are reported through `prompter` ("Error read from H3l file", caption "Error") and keep what
// was read so far; then, in every case, Edit3 becomes "Temp.def", Edit1/Edit2 show the first
// frame's size and the separator count is refreshed. A confirmed dialog moves the working
// folder to the project's folder. Reading the first frame's size may raise ToolError.
void LoadDefList(model::Workspace& workspace, Prompter& prompter, const std::optional<DefListChoice>& choice,
                 const std::function<std::string()>& chooseBmpFolder);

}  // namespace spriteloom::projects
