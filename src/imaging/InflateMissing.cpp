// Compressed pictures in a build made without zlib (CMake's SPRITELOOM_ZLIB off): refused with a
// message that says why.
#include "imaging/Inflate.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

std::optional<std::vector<std::uint8_t>> InflateExactly(std::span<const std::uint8_t>, std::size_t,
                                                        const std::string& path) {
    throw ToolError("Compressed pictures cannot be read by this build of Spriteloom (it was made without zlib)",
                    path);
}

std::optional<std::vector<std::uint8_t>> DeflateBytes(std::span<const std::uint8_t>) { return std::nullopt; }

}  // namespace spriteloom::imaging
