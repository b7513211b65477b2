#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "imaging/FramePicture.h"

namespace spriteloom::imaging {

// The game's special colours, entries 0 to 7 of a palette built from true-colour frames (red,
// green, blue): transparency, the shadow border, two fog-of-war shadows, the shadow body, the
// selection (and flag colour), the shadow body under the selection, the shadow border under the
// selection.
inline constexpr std::array<std::array<std::uint8_t, 3>, 8> SpecialColours = {{{0, 255, 255},
                                                                             {255, 150, 255},
                                                                             {255, 100, 255},
                                                                             {255, 50, 255},
                                                                             {255, 0, 255},
                                                                             {255, 255, 0},
                                                                             {180, 0, 255},
                                                                             {0, 255, 0}}};

// Room for the frames' own colours beside the special ones.
inline constexpr std::size_t MaxBuiltColours = 248;

// Builds the DEF palette from true-colour frames: entries 0 to 7 the special colours, then the
// distinct opaque colours of the frames in the order they are added (each frame top row first,
// left to right), the rest black. Colours equal to a special colour take no entry of their own.
class PaletteBuilder {
public:
    PaletteBuilder();

    // Adds the opaque colours of `frame`, read from `path` (named when the palette overflows):
    // those of its opaque pixels and, with an alpha threshold (MapOntoPalette), of the partly
    // transparent pixels that it makes opaque.
    void Add(const TrueColourImage& frame, const std::string& path, int alphaThreshold = 0);

    std::size_t DistinctColours() const { return colours_.size(); }

    // The palette in BMP order. More than 248 distinct colours raise ToolError with the count,
    // naming the frame in which the 249th appeared.
    BmpPalette Palette() const;

private:
    std::unordered_set<std::uint32_t> special_;
    std::unordered_set<std::uint32_t> seen_;
    std::vector<std::uint32_t> colours_;  // in order of appearance
    std::string overflowAt_;
};

}  // namespace spriteloom::imaging
