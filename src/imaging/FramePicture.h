#pragma once

#include <cstdint>
#include <vector>

#include "imaging/IndexedImage.h"

namespace spriteloom::imaging {

// A true-colour picture: `width` x `height` pixels of red, green, blue and alpha (0 transparent,
// 255 opaque), top row first, rows packed without padding.
struct TrueColourImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // 4 * width * height bytes

    TrueColourImage() = default;
    TrueColourImage(int w, int h)
        : width(w), height(h), rgba(4 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}

    const std::uint8_t* at(int x, int y) const { return rgba.data() + 4 * (static_cast<std::size_t>(y) * width + x); }
    std::uint8_t* at(int x, int y) { return rgba.data() + 4 * (static_cast<std::size_t>(y) * width + x); }

    bool operator==(const TrueColourImage&) const = default;
};

// Which rule decided a 32-bit BI_RGB BMP's fourth byte (such a file says nothing of it): taken
// as alpha, or as unused because it is 0 in every pixel (the picture then opaque). None for any
// other frame.
enum class FourthByte : std::uint8_t { None, Alpha, Unused };

// What a frame file holds: an indexed picture with its own palette (8-bit BMP, indexed PNG), or
// a true-colour one (24/32-bit BMP, RGB, RGBA or grey PNG) that still has to be put onto the
// DEF's palette.
struct FramePicture {
    bool trueColour = false;
    IndexedImage indexed;     // when !trueColour
    TrueColourImage colour;   // when trueColour
    FourthByte fourthByte = FourthByte::None;  // for a 32-bit BI_RGB BMP

    int width() const { return trueColour ? colour.width : indexed.width; }
    int height() const { return trueColour ? colour.height : indexed.height; }
};

}  // namespace spriteloom::imaging
