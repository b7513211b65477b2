#include "projects/LoadInput.h"

#include <system_error>

#include "projects/AnimationJson.h"
#include "projects/FrameFolder.h"

namespace spriteloom::projects {

InputKind KindOfInput(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return InputKind::Folder;
    return HasJsonEnding(path) ? InputKind::AnimationJson : InputKind::Project;
}

LoadedInput LoadInput(model::Workspace& workspace, Prompter& prompter, const std::optional<InputChoice>& choice,
                      const std::function<std::string()>& chooseBmpFolder) {
    LoadedInput loaded;
    loaded.kind = choice ? KindOfInput(choice->file) : InputKind::Project;
    switch (loaded.kind) {
        case InputKind::AnimationJson:
            // Its frames and ids, the start values for the rest.
            for (const std::string& note : LoadAnimationJson(workspace, choice->file))
                prompter.notice(note, "Note", choice->file.string());
            loaded.complete = true;
            return loaded;
        case InputKind::Folder: {
            const FrameFolder listing = LoadFrameFolder(workspace, choice->file);
            for (const FolderGroup& group : listing.groups)
                if (group.folder != listing.folder) loaded.groupFolders.push_back(group.folder);
            loaded.complete = true;
            return loaded;
        }
        case InputKind::Project: break;
    }
    std::optional<DefListChoice> project;
    if (choice) project = DefListChoice{choice->file, choice->variant};
    loaded.project = LoadDefList(workspace, prompter, project, chooseBmpFolder);
    loaded.complete = loaded.project.chosen && loaded.project.complete;
    return loaded;
}

}  // namespace spriteloom::projects
