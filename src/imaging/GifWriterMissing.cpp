// GIF export in a build made without giflib (CMake's SPRITELOOM_GIF off; the Windows
// cross-build, for which Debian has no giflib): refused with a message that says why.
#include "imaging/GifWriter.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

[[noreturn]] void Refuse() {
    throw ToolError("GIF files cannot be written by this build of Spriteloom (it was made without giflib)");
}

}  // namespace

std::vector<int> GifDelays(int, int) { Refuse(); }

std::vector<std::uint8_t> EncodeGif(const GifAnimation&) { Refuse(); }

void WriteGif(const GifAnimation&, const GifSink&) { Refuse(); }

void CheckGifSize(const GifAnimation&) { Refuse(); }

}  // namespace spriteloom::imaging
