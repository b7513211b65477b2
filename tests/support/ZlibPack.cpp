/*
 * Packs test bytes into a zlib stream in one call, at level 9, and throws if zlib reports failure.
 */
#include "support/ZlibPack.h"

#include <zlib.h>

#include <stdexcept>

namespace spriteloom::testing {

// An empty input still gives a short, valid stream, not an empty vector.
std::vector<std::uint8_t> ZlibPacked(const std::vector<std::uint8_t>& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
        throw std::runtime_error("zlib could not pack the test's bytes");
    // compress2 has replaced the upper bound in size with the length really written, so this cuts
    // off the unused tail.
    out.resize(size);
    return out;
}

}  // namespace spriteloom::testing
