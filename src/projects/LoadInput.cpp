#include "projects/LoadInput.h"

#include <algorithm>
#include <system_error>

#include "projects/AnimationJson.h"
#include "projects/FrameFolder.h"
#include "projects/TaggedInput.h"
#include "imaging/FrameReference.h"
#include "imaging/SpriteSheet.h"
#include "model/FileIo.h"
#include "model/ToolError.h"

namespace spriteloom::projects {

InputKind KindOfInput(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return InputKind::Folder;
    if (imaging::HasAsepriteEnding(path)) return InputKind::Aseprite;
    if (!HasJsonEnding(path)) return InputKind::Project;
    // Two kinds of JSON, told apart by their keys; a file that cannot be read, or is larger
    // than an animation file may be, is left to the animation reader, which says why. The keys
    // are read without keeping the values, so an animation costs no more here than its bytes.
    try {
        const std::vector<std::uint8_t> bytes = ReadFilePrefix(path, kMaxAnimationJsonBytes + 1);
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const std::optional<std::vector<std::string>> keys = JsonObjectKeys(text);
        auto has = [&](const char* key) { return std::find(keys->begin(), keys->end(), key) != keys->end(); };
        if (keys && has("frames") && has("meta") && !has("sequences") && !has("images") &&
            imaging::IsSpriteSheetText(text))
            return InputKind::SpriteSheet;
    } catch (const ToolError&) {
    }
    return InputKind::AnimationJson;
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
        case InputKind::Aseprite:
            LoadAsepriteFile(workspace, choice->file);
            loaded.complete = true;
            return loaded;
        case InputKind::SpriteSheet:
            LoadSpriteSheet(workspace, choice->file);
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
