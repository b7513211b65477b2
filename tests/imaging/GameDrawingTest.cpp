/*
 * Checks how an indexed frame is drawn over a background: low indices become transparency, shadows
 * or the selection outline, and the others take their palette colour. The main test lays one pixel
 * of each kind over a background that differs by column and works out every result by hand. The
 * remaining tests take the parts singly: the shadow arithmetic, cutting the frame to the
 * background's size, the kinds of background, and enlarging the picture.
 */
#include "imaging/GameDrawing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace spriteloom::imaging {
namespace {

// Keeps the low 24 bits, so the top byte of a colour takes no part in comparisons made through
// this text.
std::string Hex(Argb c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(c & 0xFFFFFFu));
    return text;
}

// A palette whose low entries are bright colours: drawing one of them instead of its game
// meaning shows at once.
BmpPalette LoudPalette() {
    BmpPalette palette{};
    for (int i = 0; i < 256; ++i) {
        // An entry's bytes go blue, green, red, and the fourth stays 0. Green wraps at 256: entry
        // 200 is (200, 120, 55), as 1400 - 5 * 256 = 120.
        palette[4 * i] = static_cast<std::uint8_t>(255 - i);    // blue
        palette[4 * i + 1] = static_cast<std::uint8_t>(i * 7);  // green
        palette[4 * i + 2] = static_cast<std::uint8_t>(i);      // red
    }
    return palette;
}

TEST(GameDrawing, EveryLowIndexOverAKnownBackground) {
    // One pixel of each index 0 to 7, then 8 and 200 (palette colours), each over its own
    // background colour.
    const std::uint8_t indices[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 200};
    IndexedImage frame(10, 1);
    frame.palette = LoudPalette();
    ArgbImage background(10, 1);
    for (int x = 0; x < 10; ++x) {
        frame.at(x, 0) = indices[x];
        // The background changes with the column, so a pixel blended with its neighbour's
        // background would give a different colour.
        background.at(x, 0) = OpaqueRgb(static_cast<std::uint8_t>(200 - x), static_cast<std::uint8_t>(100 + x), 41);
    }
    // Three quarters of the background, with fractions dropped: column 1 is (199, 101, 41), which
    // gives 149, 75 and 30. The zeros fill places that the cases do not read.
    const Argb quarter[] = {0, OpaqueRgb(149, 75, 30), OpaqueRgb(148, 76, 30), 0, 0, 0, 0, OpaqueRgb(144, 80, 30)};
    const Argb half[] = {0, 0, 0, OpaqueRgb(98, 51, 20), OpaqueRgb(98, 52, 20), 0, OpaqueRgb(97, 53, 20), 0};
    const Argb outline = OpaqueRgb(0x12, 0x34, 0x56);

    struct Case {
        bool selectionOutline;
        Argb expected[10];
    };
    // The two cases differ at index 5 alone: it leaves the background as it is, or takes the
    // outline colour when the outline is switched on.
    const Case cases[] = {
        {false,
         {background.at(0, 0), quarter[1], quarter[2], half[3], half[4], background.at(5, 0), half[6], quarter[7],
          OpaqueRgb(8, 56, 247), OpaqueRgb(200, static_cast<std::uint8_t>(200 * 7), 55)}},
        {true,
         {background.at(0, 0), quarter[1], quarter[2], half[3], half[4], outline, half[6], quarter[7],
          OpaqueRgb(8, 56, 247), OpaqueRgb(200, static_cast<std::uint8_t>(200 * 7), 55)}},
    };
    for (const Case& c : cases) {
        GameDrawOptions options;
        options.selectionOutline = c.selectionOutline;
        options.outlineColour = outline;
        const ArgbImage drawn = DrawnAsGame(frame, options, background);
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(Hex(drawn.at(x, 0)), Hex(c.expected[x]))
                << "index " << int(indices[x]) << (c.selectionOutline ? " with the outline shown" : "");
        }
    }
}

TEST(GameDrawing, ShadowsDarkenByAQuarterAndByHalf) {
    // Three quarters of 255 is 191.25 and half of 3 is 1.5; the expected 191 and 1 show that
    // fractions are dropped, not rounded.
    EXPECT_EQ(QuarterShadowOver(OpaqueRgb(255, 4, 0)), OpaqueRgb(191, 3, 0));
    EXPECT_EQ(HalfShadowOver(OpaqueRgb(255, 3, 1)), OpaqueRgb(127, 1, 0));
    for (int i = 0; i < 8; ++i) {
        const IndexDrawing expected[] = {IndexDrawing::Transparent, IndexDrawing::QuarterShadow,
                                         IndexDrawing::QuarterShadow, IndexDrawing::HalfShadow,
                                         IndexDrawing::HalfShadow, IndexDrawing::Selection,
                                         IndexDrawing::HalfShadow, IndexDrawing::QuarterShadow};
        EXPECT_EQ(IndexDrawingOf(static_cast<std::uint8_t>(i)), expected[i]) << i;
    }
    EXPECT_EQ(IndexDrawingOf(8), IndexDrawing::PaletteColour);
    EXPECT_EQ(IndexDrawingOf(255), IndexDrawing::PaletteColour);
}

TEST(GameDrawing, AFrameLargerOrSmallerThanTheBackgroundIsCutToIt) {
    IndexedImage frame(3, 3, 9);
    frame.palette = LoudPalette();
    const Argb nine = PaletteColour(frame.palette, 9);
    const Argb behind = OpaqueRgb(1, 2, 3);
    // The result has the background's size: the frame's column 2 is dropped, and row 3, which the
    // frame does not reach, keeps the background.
    const ArgbImage small = DrawnAsGame(frame, {}, ArgbImage(2, 4, behind));
    EXPECT_EQ(small.width, 2);
    EXPECT_EQ(small.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(small.at(x, y), y < 3 ? nine : behind) << x << ", " << y;
}

TEST(GameDrawing, Backgrounds) {
    GameBackground checker;
    checker.cell = 2;
    const ArgbImage board = DrawBackground(checker, 5, 3);
    // With cells of 2, a pixel is light when x / 2 + y / 2 in whole numbers is even: (4, 0) gives
    // 2, light, and (0, 2) gives 1, dark.
    const char* rows[] = {"LLDDL", "LLDDL", "DDLLD"};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(board.at(x, y), rows[y][x] == 'L' ? checker.light : checker.dark) << x << ", " << y;

    GameBackground colour;
    colour.kind = GameBackground::Kind::Colour;
    colour.colour = OpaqueRgb(9, 8, 7);
    EXPECT_EQ(DrawBackground(colour, 2, 2), ArgbImage(2, 2, colour.colour));

    // A picture is repeated from the top-left corner.
    GameBackground picture;
    picture.kind = GameBackground::Kind::Picture;
    picture.picture = ArgbImage(2, 1);
    picture.picture.at(0, 0) = OpaqueRgb(1, 0, 0);
    picture.picture.at(1, 0) = OpaqueRgb(2, 0, 0);
    // Column 2 lies past the picture's width of 2 and so shows column 0 again; row 1 repeats row 0
    // in the same way.
    const ArgbImage tiled = DrawBackground(picture, 3, 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(tiled.at(0, y), OpaqueRgb(1, 0, 0));
        EXPECT_EQ(tiled.at(1, y), OpaqueRgb(2, 0, 0));
        EXPECT_EQ(tiled.at(2, y), OpaqueRgb(1, 0, 0));
    }
    picture.picture = {};
    EXPECT_EQ(DrawBackground(picture, 2, 1), ArgbImage(2, 1, OpaqueRgb(0, 0, 0))) << "no picture: black";
}

TEST(GameDrawing, ScaledUpMakesEveryPixelASquare) {
    ArgbImage image(2, 1);
    image.at(0, 0) = 1;
    image.at(1, 0) = 2;
    // Output column x comes from source column x / 3, so columns 0 to 2 hold 1 and columns 3 to 5
    // hold 2.
    const ArgbImage big = ScaledUp(image, 3);
    ASSERT_EQ(big.width, 6);
    ASSERT_EQ(big.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(big.at(x, y), x < 3 ? 1u : 2u) << x << ", " << y;
    EXPECT_EQ(ScaledUp(image, 1), image);
}

}  // namespace
}  // namespace spriteloom::imaging
