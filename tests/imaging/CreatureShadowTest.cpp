#include "imaging/CreatureShadow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BmpBuilder.h"

namespace spriteloom::imaging {
namespace {

// Pictures are drawn top row first: the last text row is row 0 of the shadow's numbering.
struct PassCase {
    const char* name;
    std::vector<std::string> picture;
    bool shadow;
    bool border;
    std::vector<std::string> expected;  // empty: the picture stays as it is
};

// Turns '.' into index 0 and a digit into its own value. The width comes from the first row, so
// the picture needs at least one row and none shorter than that one.
IndexedImage Draw(const std::vector<std::string>& rows) {
    IndexedImage image(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const char ch = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            image.at(x, y) = ch == '.' ? 0 : static_cast<std::uint8_t>(ch - '0');
        }
    return image;
}

std::string Show(const IndexedImage& image) {
    std::string text;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t v = image.at(x, y);
            // Indices 1 to 9 print as their digit and those from 10 up as '#', so a picture drawn
            // from digits reads back unchanged.
            text += v == 0 ? '.' : v < 10 ? static_cast<char>('0' + v) : '#';
        }
        text += '\n';
    }
    return text;
}

// A stem in column 5 from row 1 to row 9 and a bar in row 10 from column 2 to column 9.
const std::vector<std::string> kStemAndBar = {
    "...........",  // row 11
    "..99999999.",  // row 10
    ".....9.....",  // row 9
    ".....9.....",  //
    ".....9.....",  // row 7
    ".....9.....",  //
    ".....9.....",  //
    ".....9.....",  //
    ".....9.....",  //
    ".....9.....",  // row 1
    "...........",  // row 0
};

// Both end rows are included and counted from the bottom: in a picture 10 rows high, rows 3 to 7
// are text rows 6 down to 2.
std::vector<std::string> Column(int width, int height, int column, int fromRow, int toRow) {
    std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
    for (int r = fromRow; r <= toRow; ++r) rows[static_cast<std::size_t>(height - 1 - r)][static_cast<std::size_t>(column)] = '9';
    return rows;
}

TEST(showdowCreture, Cases) {
    std::vector<std::string> line3to7 = Column(6, 10, 3, 3, 7);
    std::vector<std::string> line3to7Shadow = line3to7;
    // The shadow row starts at 3 with the line and climbs by one after each of rows 3 to 6; row 6
    // is also a multiple of 3, which adds one more. So row 7 casts onto row 8.
    line3to7Shadow[10 - 1 - 8][3] = '4';  // row 8, just above the line's top

    const PassCase cases[] = {
        {"stem and bar: seven shadow pixels in row 7", kStemAndBar, true, false,
         {"...........",
          "..99999999.",
          ".....9.....",
          ".....9.....",
          "..44494444.",
          ".....9.....",
          ".....9.....",
          ".....9.....",
          ".....9.....",
          ".....9.....",
          "..........."}},
        {"stem and bar with the border: the border covers shadow next to the figure", kStemAndBar, true, true,
         {"..55555555.",
          ".5999999995",
          "..55595555.",
          "....595....",
          "..44595444.",
          "....595....",
          "....595....",
          "....595....",
          "....595....",
          "....595....",
          ".....5....."}},
        {"a vertical line from row 1 casts no shadow", Column(6, 22, 3, 1, 20), true, false, {}},
        {"a vertical line from row 3: the pixel above its top turns 4", line3to7, true, false, line3to7Shadow},
        {"pixels only in columns 0 and 1 or in row 0",
         {"9.....", "99....", "9.....", "..9999"}, true, true, {}},
        {"single figure pixel: its four neighbours",
         {".......", ".......", ".......", "..9....", ".......", "......."}, false, true,
         {".......", ".......", "..5....", ".595...", "..5....", "......."}},
        {"top row and last column have no cell above or to the right",
         {"....9", ".....", "....."}, false, true, {"...59", "....5", "....."}},
        {"a low index reached first is a centre",
         {"......", "..29..", "......"}, false, true, {"..55..", ".5595.", "..55.."}},
        {"a low index turned to 5 first is no centre",
         {"......", "..92..", "......"}, false, true, {"..5...", ".595..", "..5..."}},
        {"border cells go over indices 1 to 4 and never over 6 and up, which are centres too",
         {"......", ".4967.", "..1..."}, false, true, {"..555.", ".59675", "..555."}},
        {"the border alone with neither pass asked for", kStemAndBar, false, false, {}},
        {"narrower than 3 pixels", {"99", "99", "99"}, true, true, {}},
        {"lower than 2 rows", {"..9999"}, true, true, {}},
    };
    for (const auto& c : cases) {
        IndexedImage image = Draw(c.picture);
        showdowCreture(image, c.shadow, c.border);
        const IndexedImage expected = Draw(c.expected.empty() ? c.picture : c.expected);
        EXPECT_EQ(Show(image), Show(expected)) << c.name;
    }
}

TEST(showdowCreture, ShadowIsTheSilhouetteSquashedToAThirdAgainstTheFeet) {
    // A block in columns 2 to 5 standing on row 1 and reaching row 16, with a flag in column 8
    // over rows 14 to 16. The shadow row is 5 after row 4, then rises after rows 6, 9, 12 and
    // 15: rows 13 to 15 fall onto row 8 and row 16 onto row 9. The block falls onto itself, so
    // only the flag casts shadow.
    std::vector<std::string> rows(20, std::string(12, '.'));
    auto cell = [&](std::vector<std::string>& picture, int r, int c) -> char& {
        return picture[static_cast<std::size_t>(20 - 1 - r)][static_cast<std::size_t>(c)];
    };
    for (int r = 1; r <= 16; ++r)
        for (int c = 2; c <= 5; ++c) cell(rows, r, c) = '9';
    for (int r = 14; r <= 16; ++r) cell(rows, r, 8) = '9';
    IndexedImage image = Draw(rows);
    showdowCreture(image, true, false);
    std::vector<std::string> expected = rows;
    // Rows 8 and 9 were scanned before rows 13 to 16 cast onto them, so these new 4s cast no
    // shadow of their own.
    cell(expected, 8, 8) = '4';
    cell(expected, 9, 8) = '4';
    EXPECT_EQ(Show(image), Show(Draw(expected)));
}

// The two passes exactly as they are described, one cell at a time, rows counted from the
// bottom. The drawing code takes shortcuts; it must give the same pictures.
void ReferencePasses(IndexedImage& image, bool shadow, bool border) {
    const int w = image.width, h = image.height;
    // Source cells start at column 2 and row 1, so a smaller picture has none.
    if (w < 3 || h < 2) return;
    auto P = [&](int r, int c) -> std::uint8_t& { return image.at(c, h - 1 - r); };
    if (shadow) {
        // a is the row that takes the shadow. 0 means no figure pixel was met yet, which is free
        // to use because row 0 is never scanned. n counts the first four climbs.
        std::uint16_t a = 0, n = 0;
        for (int r = 1; r < h; ++r) {
            for (int c = 2; c < w; ++c) {
                if (a == 0 && P(r, c) != 0) a = static_cast<std::uint16_t>(r);
                // A 4 written here is non-zero, so it casts too if the scan reaches it later. The
                // bound on a matters when a figure starts at row 3 of a picture 8 rows high: at
                // row 7, a is already 8, one past the top.
                if (P(r, c) != 0 && a < h && P(a, c) == 0) P(a, c) = 4;
            }
            // The order counts: n is raised first, so when the fourth climb falls on a multiple of
            // 3, the next line applies as well and a rises by two.
            if (a != 0 && n < 4) ++a, ++n;
            if (a != 0 && r % 3 == 0 && n > 3) ++a;
        }
    }
    if (border) {
        for (int r = 1; r < h; ++r) {
            for (int c = 2; c < w; ++c) {
                const std::uint8_t centre = P(r, c);
                // The pass reads cells it has itself changed. In "29" the 2 is reached first and
                // acts as a centre before the 9 turns it to 5; in "92" the 9 turns the 2 to 5
                // first, and a 5 is skipped.
                if (centre == 0 || centre == 4 || centre == 5) continue;
                // c is at least 2 and r at least 1, so the cells to the left and below exist;
                // those to the right and above need a bound check.
                if (P(r, c - 1) < 5) P(r, c - 1) = 5;
                if (c + 1 < w && P(r, c + 1) < 5) P(r, c + 1) = 5;
                if (P(r - 1, c) < 5) P(r - 1, c) = 5;
                if (r + 1 < h && P(r + 1, c) < 5) P(r + 1, c) = 5;
            }
        }
    }
}

TEST(showdowCreture, AgreesWithTheCellByCellScan) {
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        // The seeds run through all widths from 1 to 61 and all heights from 1 to 47, including
        // pictures too small for either pass: seed 61 gives width 1 and seed 47 height 1.
        const int w = 1 + static_cast<int>(seed * 29 % 61), h = 1 + static_cast<int>(seed * 17 % 47);
        IndexedImage image = seed % 3 == 0 ? testing::CreatureLikeImage(w, h, seed)
                                           : testing::RandomImage(w, h, seed, seed % 3 == 1 ? 10 : 256);
        if (seed % 4 == 0)  // sparse: mostly transparent with scattered figure pixels
            for (auto& p : image.pixels) p = p % 7 == 0 ? p : 0;
        for (int pass = 0; pass < 3; ++pass) {
            // Pass 0 is the shadow alone, pass 1 the border alone and pass 2 both.
            const bool shadow = pass != 1, border = pass != 0;
            IndexedImage expected = image, actual = image;
            ReferencePasses(expected, shadow, border);
            showdowCreture(actual, shadow, border);
            ASSERT_EQ(Show(actual), Show(expected)) << "seed " << seed << ", " << w << " x " << h
                                                    << (shadow ? ", shadow" : "") << (border ? ", border" : "");
        }
    }
}

// Wider pictures than above, past the 16-cell steps of the passes, and stretches of the low
// indices 1 to 3 (which the border settles left to right) of every length and start.
TEST(showdowCreture, AgreesWithTheCellByCellScanOnWidePicturesAndLowStretches) {
    struct Shape {
        int width, height;
        int colours;     // RandomImage's indices below this
        int keepEvery;   // keep pixels divisible by this, the rest transparent (1: keep all)
    };
    const Shape shapes[] = {{17, 9, 4, 1}, {31, 12, 4, 1}, {33, 20, 7, 1}, {64, 30, 4, 2}, {100, 40, 10, 1},
                            {130, 25, 4, 3}, {200, 60, 256, 1}, {257, 33, 6, 1}};
    std::uint32_t seed = 500;
    for (const Shape& shape : shapes) {
        for (int trial = 0; trial < 4; ++trial, ++seed) {
            IndexedImage image = testing::RandomImage(shape.width, shape.height, seed, shape.colours);
            if (shape.keepEvery > 1)
                for (auto& p : image.pixels) p = p % shape.keepEvery == 0 ? p : 0;
            for (int pass = 0; pass < 3; ++pass) {
                const bool shadow = pass != 1, border = pass != 0;
                IndexedImage expected = image, actual = image;
                ReferencePasses(expected, shadow, border);
                showdowCreture(actual, shadow, border);
                ASSERT_EQ(Show(actual), Show(expected)) << "seed " << seed << ", " << shape.width << " x "
                                                        << shape.height << (shadow ? ", shadow" : "")
                                                        << (border ? ", border" : "");
            }
        }
    }
}

}  // namespace
}  // namespace spriteloom::imaging
