#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace spriteloom::imaging {

// 256 palette entries in BMP order: blue, green, red, reserved.
using BmpPalette = std::array<std::uint8_t, 1024>;

// An 8-bit picture: `width` x `height` palette indices, top row first, rows packed without
// padding, and the 256-entry palette it was drawn with.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height bytes
    BmpPalette palette{};

    IndexedImage() = default;
    IndexedImage(int w, int h, std::uint8_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }

    std::span<const std::uint8_t> row(int y) const {
        return {pixels.data() + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width)};
    }
    std::span<std::uint8_t> row(int y) {
        return {pixels.data() + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width)};
    }

    bool operator==(const IndexedImage&) const = default;
};

// The length of a stored BMP row: the width rounded up to a multiple of 4.
constexpr std::uint32_t RowStride(std::uint32_t width) { return width % 4 == 0 ? width : width - width % 4 + 4; }

}  // namespace spriteloom::imaging
