// Animation JSON files in a build made without jsoncpp (CMake's SPRITELOOM_JSON off; the Windows
// cross-build, for which Debian has no jsoncpp): a JSON file is still known by its name, and
// reading or writing one is refused with a message that says why.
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

std::optional<std::vector<std::string>> JsonObjectKeys(std::string_view) { return std::nullopt; }

std::vector<std::string> LoadAnimationJson(model::Workspace&, const std::filesystem::path& json) { Refuse(json.string()); }

Animation AnimationOf(const model::FrameList&, const std::string&, const std::vector<std::uint32_t>&) { Refuse({}); }

}  // namespace spriteloom::projects
