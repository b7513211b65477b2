/*
 * Checks the box that FindOpaqueBounds draws round the non-zero pixels of an indexed picture,
 * whose right and bottom edges are exclusive. Hand-written cases fix the result for small pictures
 * built from a few pixels. Generated pictures are then compared with a plain scan kept here as a
 * second implementation, so the two must agree on every edge rule.
 */
#include "encoders/FindOpaqueBounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BmpBuilder.h"

namespace spriteloom::encoders {
namespace {

struct Pixel {
    int x, y;
    std::uint8_t value;
};

struct BoundsCase {
    const char* name;
    int width, height;
    std::vector<Pixel> pixels;
    OpaqueBounds expected;  // left, top, right, bottom
};

TEST(FindOpaqueBounds, Cases) {
    const BoundsCase cases[] = {
        {"empty picture", 20, 20, {}, {0, 20, 20, 20}},
        {"single pixel at column 5 row 7", 20, 20, {{5, 7, 9}}, {5, 7, 6, 9}},
        {"lowest pixel in the bottom row: no extra row", 20, 20, {{3, 4, 9}, {8, 19, 9}}, {3, 4, 9, 20}},
        {"lowest pixel in row H - 3: one transparent row below", 20, 20, {{3, 17, 9}}, {3, 17, 4, 19}},
        {"lowest pixel in row H - 2", 20, 20, {{3, 18, 9}}, {3, 18, 4, 20}},
        {"only column 0: right is W", 20, 20, {{0, 2, 9}, {0, 9, 9}}, {0, 2, 20, 11}},
        {"column 0 rows do not count for right", 20, 20, {{0, 2, 9}, {6, 5, 9}}, {0, 2, 7, 7}},
        {"low indices are opaque", 20, 20, {{4, 3, 1}, {11, 6, 7}}, {4, 3, 12, 8}},
        {"last column", 20, 20, {{19, 0, 200}}, {19, 0, 20, 2}},
        {"left is the smallest first over later rows", 40, 30, {{30, 2, 9}, {12, 10, 9}, {25, 20, 9}},
         {12, 2, 31, 22}},
        {"wide rows past the 16-byte steps", 100, 3, {{0, 1, 9}, {37, 1, 9}, {99, 2, 9}}, {0, 1, 100, 3}},
        {"zero width", 0, 5, {}, {0, 5, 0, 5}},
        {"zero height", 5, 0, {}, {0, 0, 5, 0}},
    };
    for (const auto& c : cases) {
        imaging::IndexedImage image(c.width, c.height);
        for (const auto& p : c.pixels) image.at(p.x, p.y) = p.value;
        EXPECT_EQ(FindOpaqueBounds(image), c.expected) << c.name;
    }
}

// The scan done the slow way, pixel by pixel, as the quirks describe it.
OpaqueBounds SlowBounds(const imaging::IndexedImage& image) {
    // -1 in r and lastRow means nothing found yet; with top starting at the height, an empty 20 x
    // 20 picture ends as {0, 20, 20, 20}.
    int top = image.height, left = 0, r = -1, lastRow = -1;
    for (int y = 0; y < image.height; ++y) {
        int first = 0;
        while (first < image.width && image.at(first, y) == 0) ++first;
        // Stops at column 0 without testing it, so 0 can mean an empty row or a pixel in column 0
        // alone.
        int last = image.width - 1;
        while (last > 0 && image.at(last, y) == 0) --last;
        if (first == image.width) continue;
        // The first opaque row must set left outright: it starts at 0, which no later minimum
        // could raise.
        if (lastRow < 0) {
            top = y;
            left = first;
        } else if (first < left) {
            left = first;
        }
        lastRow = y;
        if (last >= 1 && last > r) r = last;
    }
    // Bottom takes in one row below the lowest pixel, if there is one: at height 20, row 17 gives
    // 19 and row 19 gives 20.
    return {left, top, r >= 0 ? r + 1 : image.width,
            lastRow >= 0 ? std::min(image.height, lastRow + 2) : image.height};
}

TEST(FindOpaqueBounds, AgreesWithAPixelByPixelScanOnSparsePictures) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        // Widths run from 1 to 64 in steps of 7, heights from 1 to 23; seed 1 gives 8 x 14.
        const int w = 1 + static_cast<int>(seed * 7 % 70);
        const int h = 1 + static_cast<int>(seed * 13 % 23);
        // Mostly transparent: keep only indices of the random picture above 250.
        imaging::IndexedImage image = testing::RandomImage(w, h, seed);
        for (auto& p : image.pixels) p = p > 250 ? p : 0;
        EXPECT_EQ(FindOpaqueBounds(image), SlowBounds(image)) << "seed " << seed << ", " << w << " x " << h;
    }
}

}  // namespace
}  // namespace spriteloom::encoders
