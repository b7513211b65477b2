// zlib streams in a build made without zlib (CMake's SPRITELOOM_ZLIB off): none is read, and
// each caller refuses what needs one with a message that says why.
#include "imaging/Inflate.h"

namespace spriteloom::imaging {

Inflated InflateZlib(std::span<const std::uint8_t>, std::size_t) {
    Inflated result;
    result.outcome = Inflated::Outcome::NoZlib;
    return result;
}

std::optional<std::vector<std::uint8_t>> DeflateBytes(std::span<const std::uint8_t>) { return std::nullopt; }

}  // namespace spriteloom::imaging
