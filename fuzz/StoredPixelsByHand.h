#pragma once

// Where the pixels other than 0 of a decoded stored area lie, found the long way: what the
// decoder's pixel finder must say. Shared by the frame decoder's and the DEF reader's targets.

#include <algorithm>
#include <cstdint>

#include "encoders/FrameDecoder.h"
#include "imaging/IndexedImage.h"

namespace fuzzing {

inline spriteloom::encoders::StoredPixels StoredPixelsByHand(const spriteloom::imaging::IndexedImage& stored) {
    spriteloom::encoders::StoredPixels out;
    for (int y = 0; y < stored.height; ++y)
        for (int x = 0; x < stored.width; ++x)
            if (stored.at(x, y) != 0) {
                out.any = true;
                out.right = std::max(out.right, static_cast<std::uint32_t>(x + 1));
                out.bottom = static_cast<std::uint32_t>(y + 1);
                if (y == stored.height - 1) out.inLastRow = true;
            }
    return out;
}

}  // namespace fuzzing
