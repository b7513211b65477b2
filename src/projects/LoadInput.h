#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Prompter.h"
#include "model/Workspace.h"
#include "projects/DefList.h"

// The inputs a compile starts from, told apart in one place. A new kind of input is one more
// InputKind, its rule in KindOfInput and its loader in LoadInput; the compile does not change.

namespace spriteloom::projects {

enum class InputKind {
    Project,        // a DefList (.h3l), of either variant
    AnimationJson,  // the game engine's animation file (.json)
    Folder,         // a folder of frame pictures
    Aseprite,       // a layered animation file (.aseprite, .ase)
    SpriteSheet,    // a sprite sheet's JSON (.json with "frames" and "meta")
};

// The kind of the input `path` names: a folder (links followed), a layered animation file by its
// ending, a JSON by its ending and then by its keys (imaging::IsSpriteSheetText: a sprite sheet,
// else an animation file), and anything else a project.
InputKind KindOfInput(const std::filesystem::path& path);

// An input as chosen: the file (or folder), and the variant a project is read as.
struct InputChoice {
    std::filesystem::path file;
    DefListVariant variant = DefListVariant::Current;
};

// What a load gave, for callers that must not go on with a half-read input.
struct LoadedInput {
    InputKind kind = InputKind::Project;
    // The input was read to its end; a project read only in part is never compiled. An
    // animation file or a folder is read whole or raises.
    bool complete = false;
    DefListLoadResult project;                        // a project's load (for its failure text)
    std::vector<std::filesystem::path> groupFolders;  // a folder's group subfolders
};

// Loads an input into `workspace` as its kind says: a project through LoadDefList (questions
// and load failures through `prompter`, `chooseBmpFolder` asked for the BMP folder, see there;
// no choice is a cancelled dialog, which LoadDefList handles), an animation file through
// LoadAnimationJson, a folder through LoadFrameFolder. Raises ToolError as those do.
LoadedInput LoadInput(model::Workspace& workspace, Prompter& prompter, const std::optional<InputChoice>& choice,
                      const std::function<std::string()>& chooseBmpFolder);

}  // namespace spriteloom::projects
