#include "imaging/SizePicture.h"

#include <algorithm>
#include <cstring>

namespace spriteloom::imaging {

void SizePicture(IndexedImage& image, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == image.width && height == image.height) return;
    IndexedImage cut(width, height);
    cut.palette = image.palette;
    const int keepW = std::min(width, image.width);
    const int keepH = std::min(height, image.height);
    // With nothing to keep in a row the rows may hold no storage at all (a null data()),
    // which memcpy must not be given even for zero bytes.
    for (int y = 0; keepW > 0 && y < keepH; ++y) {
        std::memcpy(cut.row(y).data(), image.row(y).data(), static_cast<std::size_t>(keepW));
    }
    image = std::move(cut);
}

}  // namespace spriteloom::imaging
