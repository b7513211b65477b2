/*
 * Builds small indexed pictures in memory and serialises them as BMP files for tests. The picture
 * makers all start from MakeImage, so they share one palette and differ only in their pixels.
 * BmpBytes then writes file header, info header, palette, pixel rows and trailing bytes in that
 * order, taking sizes and offsets from the layout, so a test can make the head disagree with the
 * pixels that follow.
 */
#include "support/BmpBuilder.h"

#include <cmath>
#include <random>

namespace spriteloom::testing {

namespace {
// Least significant byte first, as BMP stores its numbers: 1078 (0x436) becomes 36 04 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
}  // namespace

imaging::IndexedImage MakeImage(int width, int height, std::uint8_t fill) {
    imaging::IndexedImage image(width, height, fill);
    // Blue equals the index, so no two entries share a colour and a wrong index shows up as a
    // wrong colour.
    for (int i = 0; i < 256; ++i) {
        image.palette[4 * i + 0] = static_cast<std::uint8_t>(i);
        image.palette[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
        image.palette[4 * i + 2] = static_cast<std::uint8_t>(i / 2);
        image.palette[4 * i + 3] = 0;
    }
    return image;
}

imaging::IndexedImage ImageFromRows(std::initializer_list<std::string> rows) {
    int h = static_cast<int>(rows.size());
    // The first row sets the width; an empty list gives a 0 x 0 picture.
    int w = h ? static_cast<int>(rows.begin()->size()) : 0;
    imaging::IndexedImage image = MakeImage(w, h);
    int y = 0;
    for (const auto& row : rows) {
        for (int x = 0; x < w; ++x) {
            // A row shorter than the first throws std::out_of_range here; the excess of a longer
            // one is ignored.
            char c = row.at(static_cast<std::size_t>(x));
            // Characters other than digits and lower-case letters, not just '.', stay index 0.
            std::uint8_t v = 0;
            if (c >= '0' && c <= '9') v = static_cast<std::uint8_t>(c - '0');
            else if (c >= 'a' && c <= 'z') v = static_cast<std::uint8_t>(10 + (c - 'a'));
            image.at(x, y) = v;
        }
        ++y;
    }
    return image;
}

imaging::IndexedImage RandomImage(int width, int height, std::uint32_t seed, int limit) {
    imaging::IndexedImage image = MakeImage(width, height);
    std::mt19937 rng(seed);
    // The raw generator output is used because the standard fixes it for a given seed, while the
    // library's distributions may differ between platforms. `limit` must not be 0.
    for (auto& p : image.pixels) p = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(limit));
    return image;
}

imaging::IndexedImage CreatureLikeImage(int width, int height, std::uint32_t seed) {
    imaging::IndexedImage image = MakeImage(width, height);
    std::mt19937 rng(seed);
    // The radii make the ellipse half the picture's width and two thirds of its height.
    double cx = width / 2.0, cy = height / 2.0, rx = width / 4.0, ry = height / 3.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double dx = (x - cx) / rx, dy = (y - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) {
                // The remainder is 0 to 192, so the index is 8 to 200. At x = 70, y = 50 with a
                // draw of 1 it is 8 + (10 + 10 + 1) = 29.
                image.at(x, y) = static_cast<std::uint8_t>(8 + (x / 7 + y / 5 + rng() % 3) % 193);
                // About one pixel in 50 is replaced by an index from 1 to 7. The draws happen only
                // inside the ellipse, so changing its shape changes the noise of later pixels too.
                if (rng() % 50 == 0) image.at(x, y) = static_cast<std::uint8_t>(1 + rng() % 7);
            }
        }
    }
    return image;
}

std::vector<std::uint8_t> BmpBytes(const imaging::IndexedImage& image, const BmpLayout& layout) {
    const std::uint32_t w = static_cast<std::uint32_t>(image.width);
    const std::uint32_t h = static_cast<std::uint32_t>(image.height);
    const std::uint32_t bitsRowBytes = (w * layout.bitsPerPixel + 7) / 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 8 bits take 5 bytes and a stride of 8.
    const std::uint32_t stride = (bitsRowBytes + 3) / 4 * 4;
    const std::uint32_t entries = layout.coloursUsed == 0 ? 256 : layout.coloursUsed;
    // With the default layout this is 14 + 40 + 4 * 256 = 1078.
    const std::uint32_t paletteEnd = 14 + layout.headerSize + 4 * entries;
    const std::uint32_t pixelOffset = layout.pixelOffset ? layout.pixelOffset : paletteEnd;
    const std::uint32_t pixelBytes = stride * h;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, pixelOffset + pixelBytes + layout.trailingBytes);
    Put32(out, 0);
    Put32(out, pixelOffset);
    Put32(out, layout.headerSize);
    Put32(out, w);
    // A height given by the layout changes this field only; the rows written below still follow
    // the picture.
    std::int32_t height = layout.height ? layout.height : static_cast<std::int32_t>(h);
    if (layout.topDown) height = -height;
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, layout.bitsPerPixel);
    Put32(out, layout.compression);
    Put32(out, pixelBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, layout.coloursUsed);
    Put32(out, 0);
    // 54 bytes are written by now, so a 40-byte header gains nothing and a smaller one is cut
    // short.
    out.resize(14 + layout.headerSize, 0);  // the rest of a longer header: masks, colour space
    out.insert(out.end(), image.palette.begin(), image.palette.begin() + 4 * entries);
    // A larger offset leaves a gap of zeros after the palette, a smaller one cuts the palette's
    // end off.
    out.resize(pixelOffset, 0);
    for (std::uint32_t i = 0; i < h; ++i) {
        std::uint32_t y = layout.topDown ? i : h - 1 - i;
        std::vector<std::uint8_t> row(stride, 0);
        // At other depths the rows keep their computed size but stay zero.
        if (layout.bitsPerPixel == 8) {
            auto src = image.row(static_cast<int>(y));
            std::copy(src.begin(), src.end(), row.begin());
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    out.insert(out.end(), layout.trailingBytes, 0xEE);
    return out;
}

}  // namespace spriteloom::testing
