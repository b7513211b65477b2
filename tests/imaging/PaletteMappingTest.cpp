/*
 * Checks the two ways between true-colour frames and a 256-entry palette: giving each pixel an
 * index of an existing palette, and gathering the colours of frames into a new one. Both judge a
 * pixel by its alpha first and take the same optional threshold, so they must agree on which
 * pixels count as opaque; otherwise a palette built from frames would lack colours those frames
 * need. The helpers make pictures one row high, so a pixel's x is its place in the list and its y
 * is 0.
 */
#include "imaging/PaletteMapping.h"

#include <gtest/gtest.h>

#include "imaging/PaletteBuilder.h"

namespace spriteloom::imaging {
namespace {

// A palette with entry i = (red i, green i, blue i) except where `entries` says otherwise.
BmpPalette GreyPalette(std::initializer_list<std::pair<int, std::array<int, 3>>> entries = {}) {
    BmpPalette palette{};
    // A palette entry is four bytes in the order blue, green, red and a last one that stays 0.
    for (int i = 0; i < 256; ++i) palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<std::uint8_t>(i);
    // An override also takes the grey of that index away: with entry 40 replaced, (40, 40, 40) is
    // no longer in the palette.
    for (const auto& [index, rgb] : entries) {
        palette[4 * index + 2] = static_cast<std::uint8_t>(rgb[0]);
        palette[4 * index + 1] = static_cast<std::uint8_t>(rgb[1]);
        palette[4 * index] = static_cast<std::uint8_t>(rgb[2]);
    }
    return palette;
}

TrueColourImage Pixels(std::initializer_list<std::array<int, 4>> pixels) {
    TrueColourImage image(static_cast<int>(pixels.size()), 1);
    int x = 0;
    for (const auto& p : pixels) {
        // Pixels are stored as red, green, blue, alpha, the reverse colour order of the palette's
        // entries.
        for (int c = 0; c < 4; ++c) image.at(x, 0)[c] = static_cast<std::uint8_t>(p[static_cast<std::size_t>(c)]);
        ++x;
    }
    return image;
}

// Alpha decides before colour does. 0 gives index 0 and 255 looks up the exact colour; in between
// only black is allowed, and it becomes a shadow: index 1 up to alpha 96, index 4 from 97 on.
TEST(MapOntoPalette, EachPixelTakesItsIndexByAlphaAndColour) {
    // Entries 40 and 90 both hold (200, 10, 10): the lower one is taken.
    const BmpPalette palette = GreyPalette({{40, {200, 10, 10}}, {90, {200, 10, 10}}});
    struct Case {
        std::array<int, 4> pixel;
        int index;
    } cases[] = {
        {{123, 45, 67, 0}, 0},     {{0, 0, 0, 0}, 0},         // alpha 0: transparent, whatever the colour
        {{77, 77, 77, 255}, 77},   {{200, 10, 10, 255}, 40},  // exact colour, lowest index
        {{0, 0, 0, 255}, 0},                                  // opaque black is entry 0's colour here
        {{0, 0, 0, 1}, 1},         {{0, 0, 0, 96}, 1},        // black shadow border
        {{0, 0, 0, 97}, 4},        {{0, 0, 0, 254}, 4},       // black shadow body
    };
    for (const Case& c : cases) {
        // The flag false means that a colour the palette lacks is refused; the name is only used
        // for the error's detail.
        const MappedFrame mapped = MapOntoPalette(Pixels({c.pixel}), palette, false, "f.png");
        EXPECT_EQ(mapped.image.at(0, 0), c.index) << c.pixel[0] << "," << c.pixel[1] << "," << c.pixel[2] << " a" << c.pixel[3];
        EXPECT_EQ(mapped.image.palette, palette);
    }
}

TEST(MapOntoPalette, PartlyTransparentColourIsRefusedNamingPixelAndAlpha) {
    try {
        // The black pixel at x 1 is a valid shadow, so the first one refused is at x 2 and the
        // count is 1.
        MapOntoPalette(Pixels({{5, 5, 5, 255}, {0, 0, 0, 50}, {10, 0, 0, 128}}), GreyPalette(), false, "art/f.png");
        FAIL() << "not refused";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "The pixel at (2, 0) has the colour (10, 0, 0) with alpha 128: only black pixels may be "
                            "partly transparent (shadows); every other pixel is opaque or has alpha 0 (1 pixel of "
                            "the frame is partly transparent and not black; an alpha threshold makes those below it "
                            "transparent and the rest opaque)");
        EXPECT_EQ(e.detail(), "art/f.png");
    }
    // Every such pixel is counted, not only the first.
    try {
        // Three of the four pixels offend. The message names the first of them and counts them
        // all, leaving out the black one.
        MapOntoPalette(Pixels({{9, 9, 9, 3}, {0, 0, 0, 50}, {10, 0, 0, 128}, {1, 2, 3, 254}}), GreyPalette(), false, "f.png");
        FAIL() << "not refused";
    } catch (const ToolError& e) {
        EXPECT_NE(e.text().find("The pixel at (0, 0) has the colour (9, 9, 9) with alpha 3: "), std::string::npos) << e.text();
        EXPECT_NE(e.text().find("(3 pixels of the frame are partly transparent and not black;"), std::string::npos)
            << e.text();
    }
}

// With an alpha threshold, a coloured pixel below it is transparent and one at it or above is
// opaque (its colour looked up as any opaque pixel's); black stays a shadow whatever its alpha.
TEST(MapOntoPalette, AlphaThresholdDecidesSoftEdges) {
    const BmpPalette palette = GreyPalette({{40, {200, 10, 10}}});
    // The same red at alpha 127, 128 and 254 lies on both sides of the thresholds below; the rest
    // are pixels whose result depends less on it or not at all.
    const TrueColourImage frame = Pixels({{200, 10, 10, 127}, {200, 10, 10, 128}, {200, 10, 10, 254}, {0, 0, 0, 50},
                                          {0, 0, 0, 200}, {77, 77, 77, 255}, {5, 5, 5, 1}, {5, 5, 5, 0}});
    struct Case {
        int threshold;
        std::vector<std::uint8_t> pixels;
        // Counts the pixels the threshold had to decide: the three reds and (5, 5, 5) with alpha
        // 1. It stays 4 whichever way they fall, since shadows, opaque pixels and those with alpha
        // 0 are not among them.
        std::uint64_t soft;
    } cases[] = {
        {128, {0, 40, 40, 1, 4, 77, 0, 0}, 4},
        {1, {40, 40, 40, 1, 4, 77, 5, 0}, 4},
        {255, {0, 0, 0, 1, 4, 77, 0, 0}, 4},
    };
    for (const Case& c : cases) {
        const MappedFrame mapped = MapOntoPalette(frame, palette, false, "f.png", c.threshold);
        EXPECT_EQ(mapped.image.pixels, c.pixels) << c.threshold;
        EXPECT_EQ(mapped.softPixels, c.soft) << c.threshold;
    }
    // A colour made opaque that the palette lacks is a missing colour like any other.
    EXPECT_THROW(MapOntoPalette(Pixels({{200, 11, 10, 200}}), palette, false, "f.png", 128), MissingColours);
    // With the flag true the same pixel takes the nearest entry instead, and the result tells how
    // many pixels did so.
    EXPECT_EQ(MapOntoPalette(Pixels({{200, 11, 10, 200}}), palette, true, "f.png", 128).nearestPixels, 1u);
}

TEST(MapOntoPalette, MissingColoursAreRefusedOrTakeTheNearestOrdinaryEntry) {
    // (250, 0, 250) lies nearest to entry 4 of the special colours, which "nearest" never picks.
    BmpPalette palette = GreyPalette({{4, {255, 0, 255}}, {100, {240, 0, 240}}, {101, {240, 0, 240}}});
    // (3, 200, 3) has alpha 0 and so is never looked up. The missing colour at x 1 and x 3 counts
    // twice, and with (17, 18, 16) that makes 3 pixels of only two colours.
    const TrueColourImage frame = Pixels({{9, 9, 9, 255}, {250, 0, 250, 255}, {3, 200, 3, 0}, {250, 0, 250, 255}, {17, 18, 16, 255}});
    try {
        MapOntoPalette(frame, palette, false, "f.png");
        FAIL() << "not refused";
    } catch (const MissingColours& e) {
        EXPECT_EQ(e.text(), "The colour (250, 0, 250) of the pixel at (1, 0) is not in the DEF's palette (3 pixels "
                            "of the frame have colours the palette lacks)");
        EXPECT_EQ(e.detail(), "f.png");
        EXPECT_EQ(e.pixels(), 3u);
    }
    // (17, 18, 16) is one step away from grey 17 in two channels and further from its neighbours,
    // so it takes index 17; the exact (9, 9, 9) is not counted as nearest.
    const MappedFrame mapped = MapOntoPalette(frame, palette, true, "f.png");
    EXPECT_EQ(mapped.nearestPixels, 3u);
    EXPECT_EQ(mapped.image.pixels, (std::vector<std::uint8_t>{9, 100, 0, 100, 17}));
}

// One opaque pixel for each colour; tests that need another alpha change it afterwards.
TrueColourImage Colours(const std::vector<std::array<int, 3>>& colours) {
    TrueColourImage image(static_cast<int>(colours.size()), 1);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        std::uint8_t* p = image.at(static_cast<int>(i), 0);
        p[0] = static_cast<std::uint8_t>(colours[i][0]);
        p[1] = static_cast<std::uint8_t>(colours[i][1]);
        p[2] = static_cast<std::uint8_t>(colours[i][2]);
        p[3] = 255;
    }
    return image;
}

// Entries 0 to 7 are fixed, and new colours follow from 8 in the order they are first met. The
// first frame adds only (10, 20, 30), as (255, 0, 255) is already entry 4; the second adds black
// at 9 and (7, 8, 9) at 10. Entry 11 is unused and stays black.
TEST(PaletteBuilder, SpecialColoursFirstThenTheFramesColoursInOrder) {
    PaletteBuilder builder;
    TrueColourImage first = Colours({{10, 20, 30}, {255, 0, 255}, {10, 20, 30}, {1, 1, 1}});
    first.at(3, 0)[3] = 0;  // transparent: its colour takes no entry
    builder.Add(first, "a.png");
    builder.Add(Colours({{0, 0, 0}, {10, 20, 30}, {0, 255, 255}, {7, 8, 9}}), "b.png");
    const BmpPalette palette = builder.Palette();
    const std::array<int, 3> expected[] = {{0, 255, 255}, {255, 150, 255}, {255, 100, 255}, {255, 50, 255},
                                           {255, 0, 255}, {255, 255, 0},   {180, 0, 255},   {0, 255, 0},
                                           {10, 20, 30},  {0, 0, 0},       {7, 8, 9},       {0, 0, 0}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ((std::array<int, 3>{palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]}), expected[i]) << i;
        EXPECT_EQ(palette[4 * i + 3], 0);
    }
    // Special colours and repeats are not counted, here across both frames.
    EXPECT_EQ(builder.DistinctColours(), 3u);
}

TEST(PaletteBuilder, AnAlphaThresholdAddsTheColoursItMakesOpaque) {
    TrueColourImage frame = Colours({{10, 20, 30}, {50, 60, 70}, {80, 90, 100}, {0, 0, 0}});
    frame.at(1, 0)[3] = 200;  // opaque from 128 on
    frame.at(2, 0)[3] = 100;  // transparent below 128
    frame.at(3, 0)[3] = 200;  // a shadow
    // Without a threshold the builder passes over partly transparent colours and raises no error,
    // though MapOntoPalette would refuse the same frame.
    for (int threshold : {0, 128}) {
        PaletteBuilder builder;
        builder.Add(frame, "a.png", threshold);
        const BmpPalette palette = builder.Palette();
        EXPECT_EQ(builder.DistinctColours(), threshold == 0 ? 1u : 2u) << threshold;
        // Entry 8 holds (10, 20, 30), so the colour made opaque by the threshold comes next, at 9.
        // The shadow adds nothing in either case.
        if (threshold != 0) EXPECT_EQ((std::array<int, 3>{palette[4 * 9 + 2], palette[4 * 9 + 1], palette[4 * 9]}),
                                      (std::array<int, 3>{50, 60, 70}));
    }
}

TEST(PaletteBuilder, MoreThan248ColoursAreRefusedWithTheCount) {
    PaletteBuilder builder;
    std::vector<std::array<int, 3>> many;
    // None of these equals a special colour, so they fill the 248 free entries exactly.
    for (int i = 0; i < 248; ++i) many.push_back({i, 1, 2});
    builder.Add(Colours(many), "a.png");
    EXPECT_NO_THROW(builder.Palette());
    // (0, 1, 2) is already known, so this adds two colours and makes 250. Add itself accepts them;
    // the limit is checked when the palette is asked for, and the error names the file that went
    // past it.
    builder.Add(Colours({{0, 1, 2}, {3, 3, 3}, {4, 4, 4}}), "b.png");
    try {
        builder.Palette();
        FAIL() << "not refused";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "The true-colour frames hold 250 distinct colours; a DEF palette has room for 248 besides "
                            "the 8 special colours (this frame passed the limit)");
        EXPECT_EQ(e.detail(), "b.png");
    }
}

}  // namespace
}  // namespace spriteloom::imaging
