/*
 * Scans only the cells that lie outside the kept top-left rectangle, first right of it and then
 * below it, and stops at the first non-zero one.
 */
#include "imaging/CropCheck.h"

#include <algorithm>

namespace spriteloom::imaging {

bool CropCutsPicture(const IndexedImage& image, int width, int height) {
    // Clamping keeps `row.begin() + keepWidth` inside the row; a size beyond the picture leaves
    // nothing to scan.
    const int keepWidth = std::clamp(width, 0, image.width);
    const int keepHeight = std::clamp(height, 0, image.height);
    auto opaque = [](std::uint8_t index) { return index != 0; };
    for (int y = 0; y < keepHeight; ++y) {
        const auto row = image.row(y);
        if (std::any_of(row.begin() + keepWidth, row.end(), opaque)) return true;
    }
    for (int y = keepHeight; y < image.height; ++y) {
        const auto row = image.row(y);
        if (std::any_of(row.begin(), row.end(), opaque)) return true;
    }
    return false;
}

}  // namespace spriteloom::imaging
