// Sprite sheets in a build made without jsoncpp (CMake's SPRITELOOM_JSON off): no JSON text is
// taken for a sheet, and reading one is refused with a message that says why.
#include "imaging/SpriteSheet.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

bool IsSpriteSheetText(std::string_view) { return false; }

SpriteSheet ParseSpriteSheet(std::string_view, const std::string& path) {
    throw ToolError("Sprite sheets cannot be read by this build of Spriteloom (it was made without jsoncpp)", path);
}

FramePicture CutSheetFrame(const SpriteSheet&, const FramePicture&, std::uint32_t, const std::string& path) {
    throw ToolError("Sprite sheets cannot be read by this build of Spriteloom (it was made without jsoncpp)", path);
}

}  // namespace spriteloom::imaging
