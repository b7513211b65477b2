#include "imaging/SizePicture.h"

#include <algorithm>
#include <cstring>

namespace spriteloom::imaging {

void SizePicture(IndexedImage& image, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == image.width && height == image.height) return;
    const auto oldW = static_cast<std::size_t>(image.width);
    const auto newW = static_cast<std::size_t>(width);
    const auto keepW = std::min(newW, oldW);
    const auto keepH = static_cast<std::size_t>(std::min(height, image.height));
    const std::size_t newSize = newW * static_cast<std::size_t>(height);
    std::vector<std::uint8_t>& pixels = image.pixels;
    // In place, in the picture's own storage. Narrower rows move toward the front, so they go
    // top row first; wider rows move toward the back, so they go bottom row first, once the
    // storage has room for them. No row overwrites one that is still to move.
    if (newW <= oldW) {
        for (std::size_t y = 0; keepW > 0 && y < keepH; ++y)
            std::memmove(pixels.data() + y * newW, pixels.data() + y * oldW, keepW);
        const std::size_t kept = keepH * newW;
        // Rows below the picture's own are index 0; resize fills what lies past the old end.
        if (newSize > kept) std::memset(pixels.data() + kept, 0, std::min(newSize, pixels.size()) - kept);
        pixels.resize(newSize);
    } else {
        if (newSize > pixels.size()) pixels.resize(newSize);
        for (std::size_t y = keepH; y-- > 0;) {
            if (keepW > 0) std::memmove(pixels.data() + y * newW, pixels.data() + y * oldW, keepW);
            std::memset(pixels.data() + y * newW + keepW, 0, newW - keepW);
        }
        const std::size_t kept = keepH * newW;
        if (newSize > kept) std::memset(pixels.data() + kept, 0, newSize - kept);
        pixels.resize(newSize);
    }
    image.width = width;
    image.height = height;
}

}  // namespace spriteloom::imaging
