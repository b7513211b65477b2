// PNG frames in a build made without libpng (CMake's SPRITELOOM_PNG off; the Windows
// cross-build, for which Debian has no libpng): a PNG file is still known by its signature or
// its name, and is refused with a message that says why.
#include "imaging/PngFile.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

[[noreturn]] void Refuse(const std::string& path) {
    throw ToolError("PNG frames cannot be read by this build of Spriteloom (it was made without libpng)", path);
}

}  // namespace

FramePicture DecodePng(std::span<const std::uint8_t>, const std::string& path) { Refuse(path); }

model::FrameSize PngSize(std::span<const std::uint8_t>, const std::string& path) { Refuse(path); }

std::optional<BmpPalette> PngPalette(std::span<const std::uint8_t>, const std::string& path) { Refuse(path); }

std::vector<std::uint8_t> EncodePng(const IndexedImage&) { Refuse("PNG"); }

}  // namespace spriteloom::imaging
