#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/IndexedImage.h"
#include "imaging/PaletteCycling.h"

namespace spriteloom::imaging {

// A colour as 0xAARRGGBB; every colour drawn here is opaque (alpha 0xFF).
using Argb = std::uint32_t;

constexpr Argb OpaqueRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return 0xFF000000u | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | std::uint32_t{blue};
}

// A true-colour picture: `width` x `height` colours, top row first, rows packed.
struct ArgbImage {
    int width = 0;
    int height = 0;
    std::vector<Argb> pixels;

    ArgbImage() = default;
    ArgbImage(int w, int h, Argb fill = 0xFF000000u)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    Argb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    Argb& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }

    bool operator==(const ArgbImage&) const = default;
};

// What lies behind a frame: a checkerboard, one colour, or a picture (a battlefield or a map
// tile) repeated from the top-left corner.
struct GameBackground {
    enum class Kind { Checkerboard, Colour, Picture };
    Kind kind = Kind::Checkerboard;
    Argb colour = OpaqueRgb(0x40, 0x80, 0x40);  // Kind::Colour
    ArgbImage picture;                          // Kind::Picture; an empty one draws black
    // The checkerboard: squares of `cell` pixels, `light` in the top-left one.
    int cell = 8;
    Argb light = OpaqueRgb(0xFF, 0xFF, 0xFF);
    Argb dark = OpaqueRgb(0xCC, 0xCC, 0xCC);
};

// The background, `width` x `height` pixels.
ArgbImage DrawBackground(const GameBackground& background, int width, int height);

// How the frame's special indices are drawn.
struct GameDrawOptions {
    // Index 5 marks the selection outline: transparent unless it is shown, then in this colour.
    bool selectionOutline = false;
    Argb outlineColour = OpaqueRgb(0xFF, 0xFF, 0x00);
    // A player's colours (imaging/PlayerColours) in place of palette entries 224-255, as the
    // game draws a player's flags; none: the DEF's own.
    std::optional<std::array<Argb, 32>> playerColours;
    // Palette cycling (imaging/PaletteCycling): these ranges as they stand after `cycleTicks`
    // ticks; the player's colours are put in first.
    std::vector<CycleRange> cycleRanges;
    long long cycleTicks = 0;
};

// The colour of every palette index as `options` draws it (the palette's, with the player's
// colours and the cycling); the special indices below 8 are not looked at.
std::array<Argb, 256> DrawnColours(const BmpPalette& palette, const GameDrawOptions& options);

// The palette indices below 8 the game does not draw as palette colours: 0 is transparent;
// 1, 2 and 7 darken what lies behind by a quarter, 3, 4 and 6 by half (the shadows); 5 is the
// selection outline.
enum class IndexDrawing { Transparent, QuarterShadow, HalfShadow, Selection, PaletteColour };
IndexDrawing IndexDrawingOf(std::uint8_t index);

// The colour `behind` as a shadow of a quarter or half leaves it: each channel times 3/4 or
// 1/2, rounded down.
constexpr Argb QuarterShadowOver(Argb behind) {
    const auto part = [&](int shift) { return ((behind >> shift & 0xFFu) * 3 / 4) << shift; };
    return 0xFF000000u | part(16) | part(8) | part(0);
}
constexpr Argb HalfShadowOver(Argb behind) {
    const auto part = [&](int shift) { return ((behind >> shift & 0xFFu) / 2) << shift; };
    return 0xFF000000u | part(16) | part(8) | part(0);
}

// Palette entry `index` of a BMP-order palette as a colour.
constexpr Argb PaletteColour(const BmpPalette& palette, std::uint8_t index) {
    const std::size_t at = std::size_t{index} * 4;
    return OpaqueRgb(palette[at + 2], palette[at + 1], palette[at]);
}

// Draws `frame` (palette indices with its palette) as the game shows it over `background`,
// the frame's top-left corner on the background's: indices 8 and up in their palette colours,
// the shadows darkening the background, index 0 and (unless shown) 5 letting it through.
// What of the frame lies outside the background is left out; background outside the frame
// stays as it is.
void DrawAsGame(const IndexedImage& frame, const GameDrawOptions& options, ArgbImage& background);

// The same onto a copy.
ArgbImage DrawnAsGame(const IndexedImage& frame, const GameDrawOptions& options, const ArgbImage& background);

// Every pixel made a `zoom` x `zoom` square (crisp, no smoothing); zoom 1 copies.
ArgbImage ScaledUp(const ArgbImage& image, int zoom);

}  // namespace spriteloom::imaging
