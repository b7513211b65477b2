#include "imaging/SizePicture.h"

#include <gtest/gtest.h>

#include "support/BmpBuilder.h"

namespace spriteloom::imaging {
namespace {

// Each case cuts (or pads) a random picture and checks every pixel of the result: the source
// pixel where the top-left anchored source covers it, index 0 elsewhere.
struct SizeCase {
    int fromW, fromH, toW, toH;
};

TEST(SizePicture, KeepsTheTopLeftAndPadsWithIndexZero) {
    const SizeCase cases[] = {
        {452, 402, 450, 400},  // two columns at the right and two rows at the bottom go
        {20, 10, 20, 10},      // same size: unchanged
        {452, 10, 451, 10},    // one column less
        {8, 10, 8, 1},         // only the top row stays
        {7, 5, 0, 0},          // nothing stays
        {5, 4, 9, 6},          // larger: padded at the right and at the bottom
        {5, 4, 3, 8},          // narrower and taller
        {5, 8, 9, 3},          // wider and lower
        {3, 6, 40, 6},         // much wider: rows move past the ones after them
        {40, 6, 3, 7},         // much narrower
    };
    for (const auto& c : cases) {
        const IndexedImage source = testing::RandomImage(c.fromW, c.fromH, 11, 255);
        IndexedImage image = source;
        for (auto& p : image.pixels) p = static_cast<std::uint8_t>(p + 1);  // no index 0 inside
        const IndexedImage shifted = image;
        SizePicture(image, c.toW, c.toH);
        const std::string name = std::to_string(c.fromW) + " x " + std::to_string(c.fromH) + " to " +
                                 std::to_string(c.toW) + " x " + std::to_string(c.toH);
        ASSERT_EQ(image.width, c.toW) << name;
        ASSERT_EQ(image.height, c.toH) << name;
        ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(c.toW) * c.toH) << name;
        EXPECT_EQ(image.palette, source.palette) << name;
        for (int y = 0; y < c.toH; ++y) {
            for (int x = 0; x < c.toW; ++x) {
                const std::uint8_t want = x < c.fromW && y < c.fromH ? shifted.at(x, y) : 0;
                ASSERT_EQ(image.at(x, y), want) << name << " at " << x << "," << y;
            }
        }
    }
}

TEST(SizePicture, NegativeSizesCountAsZero) {
    IndexedImage image = testing::RandomImage(6, 6, 3);
    SizePicture(image, -4, 3);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 3);
    EXPECT_TRUE(image.pixels.empty());
}

}  // namespace
}  // namespace spriteloom::imaging
