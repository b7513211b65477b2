/*
 * Turns palette-index frames into true-colour pictures as the game shows them, and makes the
 * backdrop and the enlarged copy that go with them. DrawBackground gives a backdrop, DrawAsGame
 * changes it in place and ScaledUp enlarges a finished picture. Before touching a pixel,
 * DrawAsGame settles what each of the 256 indices does and its colour, so the pixel loop is plain
 * table lookup. Shadow indices darken the pixel already there, so the backdrop has to be complete
 * before a frame goes over it.
 */
#include "imaging/GameDrawing.h"

#include <algorithm>
#include <array>

namespace spriteloom::imaging {

namespace {

// What each of the indices 0 to 7 does; 8 and up are palette colours.
constexpr std::array<IndexDrawing, 8> kLowIndices = {
    IndexDrawing::Transparent,   IndexDrawing::QuarterShadow, IndexDrawing::QuarterShadow, IndexDrawing::HalfShadow,
    IndexDrawing::HalfShadow,    IndexDrawing::Selection,     IndexDrawing::HalfShadow,    IndexDrawing::QuarterShadow,
};

}  // namespace

IndexDrawing IndexDrawingOf(std::uint8_t index) {
    return index < kLowIndices.size() ? kLowIndices[index] : IndexDrawing::PaletteColour;
}

ArgbImage DrawBackground(const GameBackground& background, int width, int height) {
    // A negative size counts as 0, because ArgbImage casts its sides to size_t, where -1 would
    // become an enormous pixel count.
    width = std::max(width, 0);
    height = std::max(height, 0);
    switch (background.kind) {
        case GameBackground::Kind::Colour: return ArgbImage(width, height, background.colour);
        case GameBackground::Kind::Picture: {
            ArgbImage out(width, height);
            const ArgbImage& tile = background.picture;
            // An empty tile would mean a division by zero in y % tile.height or an x that does not
            // advance, so the black picture is returned as it is.
            if (tile.width <= 0 || tile.height <= 0) return out;
            for (int y = 0; y < height; ++y) {
                const Argb* from = tile.pixels.data() + static_cast<std::size_t>(y % tile.height) * tile.width;
                Argb* to = out.pixels.data() + static_cast<std::size_t>(y) * width;
                // The last copy in a row is cut at the edge: a tile 4 wide fills a width of 10 as
                // 4, 4 and 2.
                for (int x = 0; x < width; x += tile.width)
                    std::copy_n(from, std::min(tile.width, width - x), to + x);
            }
            return out;
        }
        case GameBackground::Kind::Checkerboard: break;
    }
    ArgbImage out(width, height);
    const int cell = std::max(background.cell, 1);
    for (int y = 0; y < height; ++y) {
        Argb* row = out.pixels.data() + static_cast<std::size_t>(y) * width;
        // With cells of 8, pixel (8, 0) gives 1 + 0, odd and dark; (8, 8) gives 1 + 1, even and
        // light.
        for (int x = 0; x < width; ++x) row[x] = ((x / cell + y / cell) % 2 == 0) ? background.light : background.dark;
    }
    return out;
}

std::array<Argb, 256> DrawnColours(const BmpPalette& palette, const GameDrawOptions& options) {
    std::array<Argb, 256> colours{};
    for (int i = 0; i < 256; ++i) colours[static_cast<std::size_t>(i)] = PaletteColour(palette, static_cast<std::uint8_t>(i));
    if (options.playerColours) std::copy(options.playerColours->begin(), options.playerColours->end(), colours.end() - 32);
    if (!options.cycleRanges.empty()) CycleColours(colours, options.cycleRanges, options.cycleTicks);
    return colours;
}

void DrawAsGame(const IndexedImage& frame, const GameDrawOptions& options, ArgbImage& background) {
    // One lookup per pixel: what each index does, and the colour of those that are colours.
    std::array<Argb, 256> colours = DrawnColours(frame.palette, options);
    std::array<IndexDrawing, 256> drawing{};
    for (int i = 0; i < 256; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        drawing[index] = IndexDrawingOf(index);
    }
    // Index 5 is settled after the cycling, so a shown outline keeps outlineColour even when a
    // cycle range covers entry 5.
    if (options.selectionOutline) {
        drawing[5] = IndexDrawing::PaletteColour;
        colours[5] = options.outlineColour;
    } else {
        drawing[5] = IndexDrawing::Transparent;
    }

    const int width = std::min(frame.width, background.width);
    const int height = std::min(frame.height, background.height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = frame.row(y).data();
        Argb* out = background.pixels.data() + static_cast<std::size_t>(y) * background.width;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t index = in[x];
            switch (drawing[index]) {
                case IndexDrawing::Transparent:
                case IndexDrawing::Selection: break;
                // Shadows build on what out[x] holds, so drawing the same frame twice darkens
                // twice: a channel of 128 goes to 96, then to 72.
                case IndexDrawing::QuarterShadow: out[x] = QuarterShadowOver(out[x]); break;
                case IndexDrawing::HalfShadow: out[x] = HalfShadowOver(out[x]); break;
                case IndexDrawing::PaletteColour: out[x] = colours[index]; break;
            }
        }
    }
}

ArgbImage DrawnAsGame(const IndexedImage& frame, const GameDrawOptions& options, const ArgbImage& background) {
    ArgbImage out = background;
    DrawAsGame(frame, options, out);
    return out;
}

ArgbImage ScaledUp(const ArgbImage& image, int zoom) {
    zoom = std::max(zoom, 1);
    if (zoom == 1) return image;
    ArgbImage out(image.width * zoom, image.height * zoom);
    for (int y = 0; y < image.height; ++y) {
        const Argb* in = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        Argb* first = out.pixels.data() + static_cast<std::size_t>(y) * zoom * out.width;
        for (int x = 0; x < image.width; ++x) std::fill_n(first + x * zoom, zoom, in[x]);
        // The first enlarged row serves as the pattern for the rest of its block: at zoom 3,
        // source row 2 fills output row 6, which is copied to rows 7 and 8.
        for (int k = 1; k < zoom; ++k) std::copy_n(first, out.width, first + static_cast<std::size_t>(k) * out.width);
    }
    return out;
}

}  // namespace spriteloom::imaging
