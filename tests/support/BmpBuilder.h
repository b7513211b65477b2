#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "imaging/IndexedImage.h"

namespace spriteloom::testing {

// A picture of `width` x `height` pixels of index `fill`, with a palette whose entry i is
// (blue i, green 255 - i, red i / 2, reserved 0).
imaging::IndexedImage MakeImage(int width, int height, std::uint8_t fill = 0);

// A picture drawn from rows of text, top row first: '.' is index 0, a digit is that index,
// a letter 'a'..'z' is 10 + its place in the alphabet.
imaging::IndexedImage ImageFromRows(std::initializer_list<std::string> rows);

// Pseudo-random pixels from `seed`, each index below `limit`.
imaging::IndexedImage RandomImage(int width, int height, std::uint32_t seed, int limit = 256);

// A creature-like frame: a filled ellipse of indices 8 to 200 in the middle, a few low-index
// pixels, the rest index 0.
imaging::IndexedImage CreatureLikeImage(int width, int height, std::uint32_t seed = 1);

// The fields of a BMP head that tests vary; the rest follow from them.
struct BmpLayout {
    std::uint32_t headerSize = 40;
    std::int32_t height = 0;         // 0: the picture's height, bottom-up
    std::uint16_t bitsPerPixel = 8;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 256; // entries written to the file (0 writes 256 and says 0)
    std::uint32_t pixelOffset = 0;   // 0: right after the palette
    std::uint32_t trailingBytes = 0; // extra bytes after the pixel rows
    bool topDown = false;
};

// The bytes of a BMP file holding `image` in the given layout.
std::vector<std::uint8_t> BmpBytes(const imaging::IndexedImage& image, const BmpLayout& layout = {});

}  // namespace spriteloom::testing
