/*
 * Throws FrameRefused when a fixed size exceeds the frame limits in width, height or area.
 */
#include "encoders/FrameOptions.h"

#include <algorithm>

#include "imaging/BmpFile.h"

namespace spriteloom::encoders {

void CheckFixedSizeFits(const FrameOptions& options) {
    const auto w = static_cast<std::int64_t>(options.fixedWidth);
    const auto h = static_cast<std::int64_t>(options.fixedHeight);
    // Negative sides count as 0 in the area, so two of them cannot multiply into a large positive
    // product. The 64-bit operands keep the multiplication from overflowing int.
    if (w > imaging::MaxFrameWidth || h > imaging::MaxFrameHeight ||
        static_cast<std::uint64_t>(std::max<std::int64_t>(w, 0) * std::max<std::int64_t>(h, 0)) >
            imaging::MaxFramePixelBytes) {
        throw FrameRefused("The fixed size " + std::to_string(options.fixedWidth) + " x " +
                           std::to_string(options.fixedHeight) + " is larger than a frame may be (" +
                           std::to_string(imaging::MaxFrameWidth) + " x " +
                           std::to_string(imaging::MaxFrameHeight) + " pixels at most)");
    }
}

}  // namespace spriteloom::encoders
