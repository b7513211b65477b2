#include "imaging/ObjectShadow.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "support/BmpBuilder.h"

namespace spriteloom::imaging {
namespace {

// Pixels as (row, column) with rows counted from 0 at the bottom of the picture.
using Cell = std::pair<int, int>;
using Cells = std::set<Cell>;

IndexedImage PictureWith(int width, int height, const Cells& cells, std::uint8_t value = 9) {
    IndexedImage image = testing::MakeImage(width, height);
    for (auto [r, c] : cells) image.at(c, height - 1 - r) = value;
    return image;
}

// The cells whose value changed, each checked to have gone from index 0 to index 4.
Cells ShadowCells(const IndexedImage& before, const IndexedImage& after) {
    Cells changed;
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
            if (before.at(x, y) == after.at(x, y)) continue;
            EXPECT_EQ(before.at(x, y), 0) << "object pixel overwritten at x " << x << ", y " << y;
            EXPECT_EQ(after.at(x, y), 4) << "at x " << x << ", y " << y;
            changed.insert({before.height - 1 - y, x});
        }
    }
    return changed;
}

Cells VerticalLine(int column, int fromRow, int toRow) {
    Cells cells;
    for (int r = fromRow; r <= toRow; ++r) cells.insert({r, column});
    return cells;
}

TEST(ObjectShadow, DrawsExactlyTheExpectedPixels) {
    struct Case {
        const char* name;
        int width, height;
        Cells object;
        Cells shadow;
    };
    const Case cases[] = {
        // (6, 8) is cast by the shadow pixel (6, 10) that row 5 marked before the scan reached
        // row 6.
        {"vertical line in column 12, rows 1 to 12",
         16,
         16,
         VerticalLine(12, 1, 12),
         {{2, 11}, {3, 11}, {4, 10}, {6, 8}, {6, 10}, {7, 9}, {7, 10}, {8, 9}, {9, 8}, {10, 8}}},
        // Shadow row 8, slant 3: (8, 2) would cast onto column -1.
        {"pixels (8, 2) and (8, 6)", 10, 12, {{8, 2}, {8, 6}}, {{8, 3}}},
        {"columns 0 and 1 and row 0 are never sources", 12, 12, {{0, 5}, {0, 9}, {3, 0}, {5, 1}, {9, 0}}, {}},
        {"the shadow row stays inside the picture", 16, 3, {{1, 12}, {2, 12}}, {{2, 11}}},
        {"narrower than 3 pixels", 2, 10, VerticalLine(1, 1, 9), {}},
        {"lower than 2 rows", 16, 1, {{0, 5}, {0, 12}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IndexedImage before = PictureWith(c.width, c.height, c.object);
        IndexedImage after = before;
        showdowObjects(after);
        EXPECT_EQ(ShadowCells(before, after), c.shadow);
        EXPECT_EQ(after.palette, before.palette);
    }
}

// The shadow rules one pixel at a time, as plainly as they can be written.
void ShadowOnePixelAtATime(IndexedImage& image) {
    const int w = image.width;
    const int h = image.height;
    auto P = [&](int r, int c) -> std::uint8_t& { return image.at(c, h - 1 - r); };
    std::uint16_t A = 0, n = 0, D = 0;
    for (int r = 1; r < h; ++r) {
        if (r % 2 == 0) ++D;
        if (r % 6 == 0) --D;
        for (int c = 2; c < w; ++c) {
            if (A == 0 && P(r, c) != 0) A = static_cast<std::uint16_t>(r);
            if (P(r, c) != 0 && c - D >= 0 && A < h && P(A, c - D) == 0) P(A, c - D) = 4;
        }
        if (A != 0 && n < 4) {
            ++A;
            ++n;
        }
        if (A != 0 && r % 2 == 0 && n > 3) ++A;
        if (A != 0 && r % 3 == 0 && r % 2 == 1 && n > 3) ++A;
    }
}

TEST(ObjectShadow, MatchesThePixelByPixelRules) {
    struct Case {
        int width, height;
        int sparseness;  // about one pixel in this many is part of the object
    };
    const Case cases[] = {{96, 64, 3}, {96, 64, 40}, {3, 80, 4}, {5, 200, 9}, {17, 31, 2},
                          {64, 64, 500}, {250, 20, 1}, {9, 9, 6}};
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", 1 in " +
                         std::to_string(c.sparseness) + ", seed " + std::to_string(seed));
            IndexedImage image = testing::RandomImage(c.width, c.height, seed);
            const IndexedImage mask = testing::RandomImage(c.width, c.height, seed + 100, c.sparseness);
            for (std::size_t i = 0; i < image.pixels.size(); ++i) {
                if (mask.pixels[i] != 0) image.pixels[i] = 0;
            }
            IndexedImage expected = image;
            ShadowOnePixelAtATime(expected);
            showdowObjects(image);
            EXPECT_EQ(image.pixels, expected.pixels);
        }
    }
}

TEST(ObjectShadow, OnlyTransparentPixelsTurnToIndexFour) {
    // A solid object of every value but 0: its own pixels stay, index 4 among them.
    IndexedImage before = testing::RandomImage(96, 64, 11);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
            if (x < 40 || y < 10 || y > 50) before.at(x, y) = 0;
            else if (before.at(x, y) == 0) before.at(x, y) = 4;
        }
    }
    IndexedImage after = before;
    showdowObjects(after);
    EXPECT_FALSE(ShadowCells(before, after).empty());
}

}  // namespace
}  // namespace spriteloom::imaging
