#include "encoders/FindOpaqueBounds.h"

#include <algorithm>

#include "encoders/ByteScan.h"

namespace spriteloom::encoders {

OpaqueBounds FindOpaqueBounds(const imaging::IndexedImage& image, std::uint8_t t) {
    const int w = image.width;
    const int h = image.height;
    const auto uw = static_cast<std::size_t>(w);
    int top = h;
    int left = 0;
    int lastRight = -1;  // largest "last" of the rows whose last is 1 or more
    int lastRow = -1;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = image.row(y).data();
        const int first = static_cast<int>(scan::CountEqual(row, uw, t));
        if (first == w) continue;  // wholly transparent row
        // The row has a pixel other than t, so the last one lies at `first` or to its right.
        const int last = w - 1 - static_cast<int>(scan::CountEqualAtEnd(row, uw, t));
        if (lastRow < 0) {
            top = y;
            left = first;
        } else {
            left = std::min(left, first);
        }
        lastRow = y;
        if (last >= 1) lastRight = std::max(lastRight, last);
    }
    OpaqueBounds b;
    b.left = left;
    b.top = top;
    b.right = lastRight >= 0 ? lastRight + 1 : w;
    b.bottom = lastRow >= 0 ? std::min(h, lastRow + 2) : h;
    return b;
}

}  // namespace spriteloom::encoders
