#pragma once

#include <cstdint>
#include <string>

#include "imaging/FramePicture.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

// Pixels of a true-colour frame whose colour the palette lacks. `text()` names the first such
// pixel, its colour and how many pixels miss; `detail()` is the frame's path.
class MissingColours : public ToolError {
public:
    MissingColours(std::string text, std::string path, std::uint64_t pixels)
        : ToolError(std::move(text), std::move(path)), pixels_(pixels) {}
    std::uint64_t pixels() const noexcept { return pixels_; }

private:
    std::uint64_t pixels_;
};

// The shadow indices of black pixels that are partly transparent, as the game's engine draws
// its shadows: alpha 1 to ShadowBorderAlpha is the shadow border, more is the shadow body.
inline constexpr int ShadowBorderAlpha = 96;
inline constexpr std::uint8_t ShadowBorderIndex = 1;
inline constexpr std::uint8_t ShadowBodyIndex = 4;
// Entries below this index hold the game's special colours; "nearest" never picks them.
inline constexpr int FirstOrdinaryIndex = 8;

struct MappedFrame {
    IndexedImage image;             // the frame on the palette, which it carries
    std::uint64_t nearestPixels = 0;  // pixels that took the nearest colour
    std::uint64_t softPixels = 0;     // partly transparent coloured pixels the alpha threshold decided
};

// The alpha threshold for soft edges (partly transparent pixels that are not black, as a paint
// program's anti-aliasing leaves them): 0 is none (such pixels are refused); 1 to 255 makes a
// pixel of less alpha transparent and one of that alpha or more opaque.
inline constexpr int kNoAlphaThreshold = 0;
inline constexpr int kMaxAlphaThreshold = 255;

// Whether a partly transparent pixel of alpha `alpha` (1 to 254) and colour `rgb` (0xRRGGBB) is
// taken as an opaque colour: not black (black is a shadow), and at or above a threshold.
inline bool SoftPixelIsOpaque(std::uint8_t alpha, std::uint32_t rgb, int alphaThreshold) {
    return rgb != 0 && alphaThreshold > 0 && alpha >= alphaThreshold;
}

// Puts a true-colour frame onto `palette` (BMP order), pixel by pixel:
//  - alpha 0 is index 0;
//  - an opaque pixel is the lowest index whose entry holds exactly its colour;
//  - a black pixel with alpha 1 to 254 is a shadow index (1 up to alpha 96, else 4);
//  - any other partly transparent pixel: with an alpha threshold, transparent (index 0) below
//    it and an opaque pixel of its colour from it on (counted in softPixels); without one, the
//    frame is refused (ToolError naming the first such pixel, its alpha and how many there are).
// An opaque colour the palette lacks is refused with MissingColours, unless `nearest`: then it
// takes the entry of 8 to 255 nearest to it (the smallest sum of squared differences of red,
// green and blue; the lowest index among equals), and the count of such pixels is returned.
MappedFrame MapOntoPalette(const TrueColourImage& frame, const BmpPalette& palette, bool nearest,
                           const std::string& path, int alphaThreshold = kNoAlphaThreshold);

}  // namespace spriteloom::imaging
