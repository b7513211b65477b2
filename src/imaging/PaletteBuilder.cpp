/*
 * Collects the distinct opaque colours of true-colour frames and lays them out as one palette
 * behind the special colours. Add is called once per frame, and the order of the calls sets the
 * order of the entries. Too many colours are no error until Palette is called, so its message can
 * give the full count.
 */
#include "imaging/PaletteBuilder.h"

#include "imaging/PaletteMapping.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {
// Packs a colour as 0xRRGGBB: 180, 0, 255 becomes 0xB400FF.
std::uint32_t Key(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}
}  // namespace

PaletteBuilder::PaletteBuilder() {
    for (const auto& c : SpecialColours) special_.insert(Key(c[0], c[1], c[2]));
}

void PaletteBuilder::Add(const TrueColourImage& frame, const std::string& path, int alphaThreshold) {
    // No key reaches this value, as keys have 24 bits, so the first pixel never counts as a
    // repeat.
    std::uint32_t last = 0xFFFFFFFF;
    for (std::size_t i = 0; i + 3 < frame.rgba.size(); i += 4) {
        const std::uint8_t alpha = frame.rgba[i + 3];
        if (alpha == 0) continue;
        const std::uint32_t key = Key(frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]);
        if (alpha != 255 && !SoftPixelIsOpaque(alpha, key, alphaThreshold)) continue;
        // Runs of one colour are common, and this spares them the set lookups.
        if (key == last) continue;
        last = key;
        if (special_.count(key) || !seen_.insert(key).second) continue;
        colours_.push_back(key);
        // The count grows by one at a time, so it equals 249 just once and the path kept is that
        // of the frame that passed the limit.
        if (colours_.size() == MaxBuiltColours + 1) overflowAt_ = path;
    }
}

BmpPalette PaletteBuilder::Palette() const {
    if (colours_.size() > MaxBuiltColours)
        throw ToolError("The true-colour frames hold " + std::to_string(colours_.size()) +
                            " distinct colours; a DEF palette has room for " + std::to_string(MaxBuiltColours) +
                            " besides the 8 special colours (this frame passed the limit)",
                        overflowAt_);
    BmpPalette palette{};
    // Entries are blue, green, red and a zero byte: 0xB400FF at index 6 puts FF, 00, B4 at bytes
    // 24 to 26.
    auto put = [&palette](std::size_t index, std::uint32_t rgb) {
        palette[4 * index] = static_cast<std::uint8_t>(rgb & 0xFF);
        palette[4 * index + 1] = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
        palette[4 * index + 2] = static_cast<std::uint8_t>(rgb >> 16);
    };
    for (std::size_t i = 0; i < SpecialColours.size(); ++i)
        put(i, Key(SpecialColours[i][0], SpecialColours[i][1], SpecialColours[i][2]));
    for (std::size_t i = 0; i < colours_.size(); ++i) put(SpecialColours.size() + i, colours_[i]);
    return palette;
}

}  // namespace spriteloom::imaging
