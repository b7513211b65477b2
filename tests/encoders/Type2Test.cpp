/*
 * Checks the type-2 encoder, which codes pixels in blocks of 32 that each stand alone. A segment
 * starts with one byte: the top three bits hold an index from 0 to 6 for a run, or 7 for raw
 * pixels that follow, and the low five bits hold the length - 1. The remaining tests cover the
 * head and the options that must have no effect.
 */
#include "encoders/ConverFileBMPtoPCX2.h"

#include <gtest/gtest.h>

#include <string>

#include "encoders/FrameRecordHead.h"
#include "encoders/BlockRecordParts.h"
#include "support/RecordBytes.h"
#include "support/BmpBuilder.h"

namespace spriteloom::encoders {
namespace {

using testing::BlockCase;
using testing::BlockFrame;
using testing::BlocksOf;
using testing::Bytes;
using testing::Concat;
using testing::HeadOf;
using testing::Raw;
using testing::Repeat;

// A pass tries runs of 0, 1, 2 up to 6 in that order, then takes raw pixels until an index 0 or
// the block's end. For 5, 3, 3, 9 the run of 5 gives 0xA0; the step for 3 is already past, so 3,
// 3, 9 go raw behind 0xE2, and 0x1B covers the 28 zeros left.
TEST(Type2BlockCoding, FollowsTheFixedRunOrderWithinAPass) {
    const BlockCase cases[] = {
        {"32 zeros", {}, {0x1F}},
        // The 3s go into the raw segment: the run step for 3 comes before the one for 5.
        {"5, 3, 3, 9", {5, 3, 3, 9}, {0xA0, 0xE2, 3, 3, 9, 0x1B}},
        {"3, 1", {3, 1}, {0x60, 0xE0, 1, 0x1D}},
        {"9, 1, 1", {9, 1, 1}, {0xE2, 9, 1, 1, 0x1C}},
        {"ascending runs in one pass", {1, 1, 2, 3, 3, 3, 4, 5, 6, 6}, {0x21, 0x40, 0x62, 0x80, 0xA0, 0xC1, 0x15}},
        {"a repeat starts the raw segment", {1, 2, 3, 1, 2, 3}, {0x20, 0x40, 0x60, 0xE2, 1, 2, 3, 0x19}},
        {"6 then 0 then 6", {6, 0, 6}, {0xC0, 0x00, 0xC0, 0x1C}},
        {"raw stops at index 0", {200, 7, 0, 0, 201}, {0xE1, 200, 7, 0x01, 0xE0, 201, 0x1A}},
        {"32 pixels of 200", Bytes(32, 200), Raw(0xFF, 32, 200)},
        {"32 pixels of 7", Bytes(32, 7), Raw(0xFF, 32, 7)},
        {"32 pixels of 4", Bytes(32, 4), {0x9F}},
        {"31 pixels of 2, then 9", Concat(Repeat({2}, 31), {9}), {0x5E, 0xE0, 9}},
        {"alternating 0 and 9", Repeat({0, 9}, 16), Repeat({0x00, 0xE0, 9}, 16)},
    };
    for (const BlockCase& c : cases) {
        const Bytes record = ConverFileBMPtoPCX2(BlockFrame(c.start), {});
        const std::vector<Bytes> blocks = BlocksOf(record);
        ASSERT_EQ(blocks.size(), 2u) << c.name;
        EXPECT_EQ(blocks[0], c.expected) << c.name;
        // The neighbouring block must come out the same in each case, even after a first block
        // that is also all 200, so no segment crosses from one block into the next.
        EXPECT_EQ(blocks[1], Raw(0xFF, 32, 200)) << c.name;
    }
}

TEST(Type2Encoder, CodesTheFrameAsItIsWhateverThePreparationOptions) {
    // A frame that a shadow, a light border or a 32 x 32 crop would each change.
    imaging::IndexedImage frame = spriteloom::testing::MakeImage(64, 40);
    // Column 40 lies outside a 32 x 32 crop, so applying the fixed size would lose the figure.
    for (int y = 5; y < 30; ++y) frame.at(40, y) = 9;
    FrameOptions all;
    all.shadow = true;
    all.lightBorder = true;
    all.marked = true;
    all.fixedSize = true;
    all.fixedWidth = 32;
    all.fixedHeight = 32;
    EXPECT_EQ(ConverFileBMPtoPCX2(frame, all), ConverFileBMPtoPCX2(frame, {}));
}

TEST(Type2Encoder, HeadStoresWholeRowsOfTheFramesOwnSize) {
    // Rows 3 to 8 hold pixels; the stored area ends with one transparent row.
    imaging::IndexedImage frame = spriteloom::testing::MakeImage(64, 12);
    frame.at(50, 3) = 1;
    frame.at(10, 8) = 77;
    const Bytes record = ConverFileBMPtoPCX2(frame, {});
    FrameRecordHead expected;
    expected.encodingType = 2;
    expected.fullWidth = 64;
    expected.fullHeight = 12;
    // Pixels span only x = 10 to 50, yet the full 64 columns are stored and the left margin stays
    // 0. The height is rows 3 to 8 plus one, 6 + 1 = 7.
    expected.width = 64;
    expected.height = 7;
    expected.leftMargin = 0;
    expected.topMargin = 3;
    expected.dataSize = static_cast<std::uint32_t>(record.size() - FrameRecordHeadSize);
    EXPECT_EQ(HeadOf(record), expected);
}

}  // namespace
}  // namespace spriteloom::encoders
