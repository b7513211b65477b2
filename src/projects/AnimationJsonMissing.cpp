// Animation JSON files in a build made without jsoncpp (CMake's SPRITELOOM_JSON off; the Windows
// cross-build, for which Debian has no jsoncpp): a JSON file is still known by its name, and
// reading or writing one is refused with a message that says why.
#include <cctype>

#include "model/ToolError.h"
#include "projects/AnimationJson.h"

namespace spriteloom::projects {

namespace {

[[noreturn]] void Refuse(const std::string& path) {
    throw ToolError("Animation JSON files cannot be read or written by this build of Spriteloom (it was made "
                    "without jsoncpp)",
                    path);
}

}  // namespace

Animation ParseAnimationJson(std::string_view, const std::string& path) { Refuse(path); }

std::string AnimationJsonText(const Animation&) { Refuse({}); }

std::vector<std::string> LoadAnimationJson(model::Workspace&, const std::filesystem::path& json) { Refuse(json.string()); }

std::string EnginePictureKey(std::string_view name) {
    std::string key(name);
    const std::size_t dot = key.rfind('.');
    const std::size_t slash = key.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || slash < dot)) {
        std::string ending = key.substr(dot);
        for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ending == ".bmp" || ending == ".png" || ending == ".pcx" || ending == ".jpg" || ending == ".gif" ||
            ending == ".tga")
            key.resize(dot);
    }
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

Animation AnimationOf(const model::FrameList&, const std::string&, const std::vector<std::uint32_t>&) { Refuse({}); }

}  // namespace spriteloom::projects
