#include "imaging/ObjectShadow.h"

#include <cstdint>

namespace spriteloom::imaging {

void showdowObjects(IndexedImage& image) {
    const int w = image.width;
    const int h = image.height;
    std::uint16_t shadowRow = 0;  // A: 0 until the first source pixel is found
    std::uint16_t steps = 0;      // n: rows for which the shadow row kept pace with the scan, up to 4
    std::uint16_t slant = 0;      // D: columns from a source pixel left to its shadow
    for (int r = 1; r < h; ++r) {
        if (r % 2 == 0) ++slant;
        if (r % 6 == 0) --slant;
        const std::uint8_t* source = image.row(h - 1 - r).data();
        for (int c = 2; c < w; ++c) {
            if (source[c] == 0) continue;
            if (shadowRow == 0) shadowRow = static_cast<std::uint16_t>(r);
            const int target = c - slant;
            if (target >= 0 && shadowRow < h) {
                std::uint8_t& pixel = image.row(h - 1 - shadowRow)[static_cast<std::size_t>(target)];
                if (pixel == 0) pixel = 4;
            }
        }
        if (shadowRow != 0 && steps < 4) {
            ++shadowRow;
            ++steps;
        }
        if (shadowRow != 0 && r % 2 == 0 && steps > 3) ++shadowRow;
        if (shadowRow != 0 && r % 3 == 0 && r % 2 == 1 && steps > 3) ++shadowRow;
    }
}

}  // namespace spriteloom::imaging
