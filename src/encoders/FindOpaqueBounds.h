#pragma once

#include <cstdint>

#include "imaging/IndexedImage.h"

namespace spriteloom::encoders {

// The box of a frame's non-transparent pixels as the encoders store it. Rows count from 0 at
// the top. `bottom` is one past the last stored row, normally one transparent row below the
// picture.
struct OpaqueBounds {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const OpaqueBounds&) const = default;
};

// The scan, quirks included: `right` comes only from rows whose last opaque column is 1 or
// more (W when none is); `bottom` is the smaller of H and the last opaque row + 2; a wholly
// transparent picture gives left 0, top H, right W, bottom H.
OpaqueBounds FindOpaqueBounds(const imaging::IndexedImage& image, std::uint8_t transparent = 0);

}  // namespace spriteloom::encoders
