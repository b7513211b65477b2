#include "imaging/CreatureShadow.h"

#include <cstdint>

namespace spriteloom::imaging {

namespace {

constexpr std::uint8_t kShadow = 4;
constexpr std::uint8_t kBorder = 5;

// Row r counted from the bottom.
std::uint8_t* RowFromBottom(IndexedImage& image, int r) { return image.row(image.height - 1 - r).data(); }

void DrawShadow(IndexedImage& image) {
    const int w = image.width;
    const int h = image.height;
    std::uint16_t a = 0;  // the shadow row; 0 while no figure pixel has been seen
    std::uint16_t n = 0;  // steps taken with the scan, up to 4
    for (int r = 1; r < h; ++r) {
        const std::uint8_t* source = RowFromBottom(image, r);
        for (int c = 2; c < w; ++c) {
            if (source[c] == 0) continue;
            if (a == 0) a = static_cast<std::uint16_t>(r);
            if (a < h) {
                std::uint8_t& target = RowFromBottom(image, a)[c];
                if (target == 0) target = kShadow;
            }
        }
        if (a != 0 && n < 4) {
            ++a;
            ++n;
        }
        if (a != 0 && r % 3 == 0 && n > 3) ++a;
    }
}

void DrawLightBorder(IndexedImage& image) {
    const int w = image.width;
    const int h = image.height;
    auto mark = [](std::uint8_t& cell) {
        if (cell < kBorder) cell = kBorder;
    };
    for (int r = 1; r < h; ++r) {
        std::uint8_t* row = RowFromBottom(image, r);
        std::uint8_t* below = RowFromBottom(image, r - 1);
        std::uint8_t* above = r + 1 < h ? RowFromBottom(image, r + 1) : nullptr;
        for (int c = 2; c < w; ++c) {
            const std::uint8_t centre = row[c];
            if (centre == 0 || centre == kShadow || centre == kBorder) continue;
            mark(row[c - 1]);
            if (c + 1 < w) mark(row[c + 1]);
            mark(below[c]);
            if (above) mark(above[c]);
        }
    }
}

}  // namespace

void showdowCreture(IndexedImage& image, bool shadow, bool lightBorder) {
    if (image.width < 3 || image.height < 2) return;
    if (shadow) DrawShadow(image);
    if (lightBorder) DrawLightBorder(image);
}

}  // namespace spriteloom::imaging
