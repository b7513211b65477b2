#pragma once

#include <cstdint>
#include <vector>

#include "imaging/FramePicture.h"
#include "imaging/IndexedImage.h"

namespace spriteloom::testing {

// An indexed PNG holding `image`: indices of `bitDepth` bits (1, 2, 4 or 8; each index must
// fit), a PLTE of the palette's first `paletteEntries` entries, optionally interlaced (Adam7)
// and with a tRNS chunk that makes entry 0 transparent.
struct IndexedPngLayout {
    int bitDepth = 8;
    int paletteEntries = 256;
    bool interlaced = false;
    bool trns = false;
};
std::vector<std::uint8_t> IndexedPngBytes(const imaging::IndexedImage& image, const IndexedPngLayout& layout = {});

// A true-colour PNG holding `image`: RGB (alpha dropped), RGBA, grey (the red channel) or grey
// with alpha, with 8 or 16-bit channels (16 bits: each value v stored as v * 257).
enum class PngColours { Rgb, Rgba, Grey, GreyAlpha };
struct TrueColourPngLayout {
    PngColours colours = PngColours::Rgba;
    int bitDepth = 8;
    bool interlaced = false;
};
std::vector<std::uint8_t> TrueColourPngBytes(const imaging::TrueColourImage& image,
                                             const TrueColourPngLayout& layout = {});

// A 24 or 32-bit BMP (BI_RGB, 40-byte header, bottom-up) holding `image` (32 bits: its alpha in
// the fourth byte).
std::vector<std::uint8_t> TrueColourBmpBytes(const imaging::TrueColourImage& image, int bits);

// `image` drawn in true colour: every pixel the colour its palette entry holds, index 0
// transparent (alpha 0), the others opaque.
imaging::TrueColourImage InTrueColour(const imaging::IndexedImage& image);

}  // namespace spriteloom::testing
