/*
 * Turns a true-colour frame into indices of a 256-entry palette. MapOntoPalette goes over the
 * pixels once: alpha settles the transparent and shadow pixels first, and what is left is looked
 * up in a sorted table of exact colours, with a search for the closest entry as the fallback.
 * Pixels that break a rule are only counted during the pass, with the first of each kind
 * remembered, so that the errors raised after it can give both a place and a total. The counts of
 * a frame that passes go out with the picture.
 */
#include "imaging/PaletteMapping.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace spriteloom::imaging {

namespace {

std::uint32_t Rgb(const std::uint8_t* p) { return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]; }

std::string ColourText(std::uint32_t rgb) {
    return "(" + std::to_string(rgb >> 16) + ", " + std::to_string((rgb >> 8) & 0xFF) + ", " +
           std::to_string(rgb & 0xFF) + ")";
}

std::string PixelsText(std::uint64_t pixels) { return std::to_string(pixels) + (pixels == 1 ? " pixel" : " pixels"); }

std::string PixelText(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// The palette's colours as a sorted table of (colour, lowest index).
class ExactColours {
public:
    explicit ExactColours(const BmpPalette& palette) {
        for (int i = 0; i < 256; ++i) {
            // The palette is in BMP order, four bytes an entry with blue first, so red is at 4 * i
            // + 2. The key built here has the same 0xRRGGBB layout as Rgb gives for a pixel; Find
            // depends on the two agreeing.
            const std::uint32_t rgb = std::uint32_t{palette[4 * i + 2]} << 16 |
                                      std::uint32_t{palette[4 * i + 1]} << 8 | palette[4 * i];
            entries_[static_cast<std::size_t>(i)] = {rgb, i};
        }
        // The order must be stable: entries of equal colour stay in index order, and the
        // lower_bound of Find then lands on the lowest index. With black at 0 and 5, Find(0) gives
        // 0.
        std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // The lowest index holding `rgb`, or -1.
    int Find(std::uint32_t rgb) const {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), rgb,
                                   [](const auto& e, std::uint32_t value) { return e.first < value; });
        return it != entries_.end() && it->first == rgb ? it->second : -1;
    }

private:
    std::array<std::pair<std::uint32_t, int>, 256> entries_{};
};

int Nearest(const BmpPalette& palette, std::uint32_t rgb) {
    const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF), b = static_cast<int>(rgb & 0xFF);
    int best = FirstOrdinaryIndex;
    // -1 means that nothing has been measured yet. The strict comparison below keeps the earlier
    // entry on a tie, so the lowest index wins. The largest distance, 3 * 255 * 255 = 195075, fits
    // an int easily.
    int bestDistance = -1;
    for (int i = FirstOrdinaryIndex; i < 256; ++i) {
        const int dr = palette[4 * i + 2] - r, dg = palette[4 * i + 1] - g, db = palette[4 * i] - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

MappedFrame MapOntoPalette(const TrueColourImage& frame, const BmpPalette& palette, bool nearest,
                           const std::string& path, int alphaThreshold) {
    MappedFrame out;
    out.image = IndexedImage(frame.width, frame.height);
    out.image.palette = palette;
    const ExactColours exact(palette);
    std::unordered_map<std::uint32_t, int> nearestOf;
    std::uint64_t missing = 0;
    int missX = 0, missY = 0;
    std::uint32_t missColour = 0;
    std::uint64_t soft = 0;  // partly transparent pixels that are not black
    int softX = 0, softY = 0, softAlpha = 0;
    std::uint32_t softColour = 0;
    // No 24-bit colour equals this value, so the first pixel that gets as far as the lookup always
    // calls Find.
    std::uint32_t lastColour = 0xFFFFFFFF;
    int lastIndex = -1;
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* p = frame.at(0, y);
        std::uint8_t* row = out.image.row(y).data();
        for (int x = 0; x < frame.width; ++x, p += 4) {
            const std::uint8_t alpha = p[3];
            if (alpha == 0) {
                row[x] = 0;
                continue;
            }
            const std::uint32_t rgb = Rgb(p);
            if (alpha != 255) {
                if (rgb == 0) {
                    row[x] = alpha <= ShadowBorderAlpha ? ShadowBorderIndex : ShadowBodyIndex;
                    continue;
                }
                // Counted before the threshold is applied, so softPixels covers those made
                // transparent as well as those made opaque. Black pixels have left the loop by
                // now.
                if (soft++ == 0) {
                    softX = x;
                    softY = y;
                    softAlpha = alpha;
                    softColour = rgb;
                }
                if (!SoftPixelIsOpaque(alpha, rgb, alphaThreshold)) {
                    row[x] = 0;
                    continue;
                }
            }
            // Neighbouring pixels often share a colour, so the last result is kept, a failed one
            // (-1) included, and a run of one colour costs one search.
            if (rgb != lastColour) {
                lastColour = rgb;
                lastIndex = exact.Find(rgb);
            }
            if (lastIndex >= 0) {
                row[x] = static_cast<std::uint8_t>(lastIndex);
                continue;
            }
            // Without `nearest` the pixel gets no index here; that does no harm, as the frame is
            // then refused after the loop.
            if (missing++ == 0) {
                missX = x;
                missY = y;
                missColour = rgb;
            }
            if (nearest) {
                // Each missing colour is searched for once per frame, however many pixels have it,
                // since Nearest measures 248 entries every time.
                auto [it, added] = nearestOf.try_emplace(rgb, 0);
                if (added) it->second = Nearest(palette, rgb);
                row[x] = static_cast<std::uint8_t>(it->second);
            }
        }
    }
    // This test comes before the one for missing colours, so a frame with both faults raises the
    // plain ToolError and not MissingColours.
    if (soft > 0 && alphaThreshold <= kNoAlphaThreshold)
        throw ToolError("The pixel at " + PixelText(softX, softY) + " has the colour " + ColourText(softColour) +
                            " with alpha " + std::to_string(softAlpha) +
                            ": only black pixels may be partly transparent (shadows); every other pixel is opaque "
                            "or has alpha 0 (" + PixelsText(soft) + " of the frame " +
                            (soft == 1 ? "is" : "are") +
                            " partly transparent and not black; an alpha threshold makes those below it "
                            "transparent and the rest opaque)",
                        path);
    out.softPixels = soft;
    if (missing > 0 && !nearest)
        throw MissingColours("The colour " + ColourText(missColour) + " of the pixel at " + PixelText(missX, missY) +
                                 " is not in the DEF's palette (" + std::to_string(missing) +
                                 (missing == 1 ? " pixel of the frame has" : " pixels of the frame have") +
                                 " colours the palette lacks)",
                             path, missing);
    out.nearestPixels = missing;
    return out;
}

}  // namespace spriteloom::imaging
