/*
 * Checks the encoder for 32 x 32 frames, whose record is a 32-byte head followed by 1024 pixel
 * indices with no packing. The record is compared once with literal bytes and once through
 * ReadHead and the position formula 32 + y * 32 + x, so the byte order of the head is checked
 * without relying on the reader.
 */
#include "encoders/ConverFileBMPtoPCX0.h"

#include <gtest/gtest.h>

#include "encoders/FrameRecordHead.h"
#include "support/RecordBytes.h"
#include "support/BmpBuilder.h"

namespace spriteloom::encoders {
namespace {

TEST(Type0, TopLeftPixelIsTheFirstDataByte) {
    imaging::IndexedImage tile(32, 32);
    tile.at(0, 0) = 9;
    const std::vector<std::uint8_t> record = ConverFileBMPtoPCX0(tile, {});
    ASSERT_EQ(record.size(), 1056u);
    // Eight little-endian 32-bit fields: 0, 4, 0, 0 is 4 * 256 = 1024 data bytes, then come type
    // 0, four sizes of 32 and two margins of 0.
    const std::uint8_t head[32] = {0, 4, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 32, 0, 0, 0,
                                   32, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(head, head + 32, record.begin()));
    EXPECT_EQ(record[32], 9);
    for (std::size_t i = 33; i < record.size(); ++i) ASSERT_EQ(record[i], 0) << "byte " << i;
}

TEST(Type0, StoresEveryIndexUnchangedTopRowFirstAndIgnoresTheOptions) {
    const imaging::IndexedImage tile = testing::RandomImage(32, 32, 7);
    FrameOptions options;
    options.shadow = options.lightBorder = options.marked = options.fixedSize = true;
    options.fixedWidth = options.fixedHeight = 16;
    options.offsetX = 10;
    options.offsetY = -3;
    options.firstFrameWidth = options.firstFrameHeight = 64;
    const std::vector<std::uint8_t> record = ConverFileBMPtoPCX0(tile, options);
    ASSERT_EQ(record.size(), 1056u);
    const FrameRecordHead head = ReadHead(record.data());
    EXPECT_EQ(head, (FrameRecordHead{1024, 0, 32, 32, 32, 32, 0, 0}));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(record[32 + y * 32 + x], tile.at(x, y)) << x << "," << y;
}

TEST(Type0, RefusesFramesThatAreNot32By32) {
    // 64 x 16 also has 1024 pixels, so a check of the pixel count alone would let it through.
    const std::pair<int, int> sizes[] = {{31, 32}, {32, 31}, {64, 16}, {33, 33}, {0, 0}};
    for (auto [w, h] : sizes) {
        try {
            ConverFileBMPtoPCX0(imaging::IndexedImage(w, h), {});
            ADD_FAILURE() << w << " x " << h << " was accepted";
        } catch (const FrameRefused& e) {
            EXPECT_EQ(e.text(), "Terrain frames (type 0) must be 32 x 32 pixels; this one is " +
                                    std::to_string(w) + " x " + std::to_string(h));
        }
    }
}

}  // namespace
}  // namespace spriteloom::encoders
