/*
 * Tests the type-3 frame encoder through the records it returns for small indexed pictures. The
 * block tests split a record into its 32-pixel blocks and either compare exact bytes or parse the
 * segments back to check rules on random input. The tests of shadow, crop and padding compare
 * block bytes too, or decode the record to a full canvas and compare pixels with a picture built
 * by hand. The last tests expect FrameRefused for sizes that are not accepted.
 */
#include "encoders/ConverFileBMPtoPCX3.h"

#include <gtest/gtest.h>

#include <string>

#include "encoders/BlockRecordParts.h"
#include "encoders/FrameDecoder.h"
#include "encoders/FrameRecordHead.h"
#include "imaging/ObjectShadow.h"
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

// A segment's first byte is kind * 32 + count - 1. For 5, 3, 3, 9 that gives 0xA0 (one 5), 0x61
// (two 3s), 0xE0 and the byte 9 (one raw pixel), then 0x1B: 28 pixels of index 0 that fill the
// block up to 32.
TEST(Type3BlockCoding, SegmentsAreLongestStretchesInPixelOrder) {
    const BlockCase cases[] = {
        {"32 zeros", {}, {0x1F}},
        {"5, 3, 3, 9", {5, 3, 3, 9}, {0xA0, 0x61, 0xE0, 9, 0x1B}},
        {"3, 1", {3, 1}, {0x60, 0x20, 0x1D}},
        {"9, 1, 1", {9, 1, 1}, {0xE0, 9, 0x21, 0x1C}},
        {"a repeat is a run again", {1, 2, 3, 1, 2, 3}, {0x20, 0x40, 0x60, 0x20, 0x40, 0x60, 0x19}},
        {"6 is a run, 7 is raw", {6, 6, 7, 7, 6}, {0xC1, 0xE1, 7, 7, 0xC0, 0x1A}},
        {"raw stretch of indices 7 and up", {200, 7, 255, 8, 0, 9}, {0xE3, 200, 7, 255, 8, 0x00, 0xE0, 9, 0x19}},
        {"32 pixels of 7", Bytes(32, 7), Raw(0xFF, 32, 7)},
        {"32 pixels of 200", Bytes(32, 200), Raw(0xFF, 32, 200)},
        {"32 pixels of 4", Bytes(32, 4), {0x9F}},
        {"31 pixels of 2, then 9", Concat(Repeat({2}, 31), {9}), {0x5E, 0xE0, 9}},
        {"alternating 9 and 1", Repeat({9, 1}, 16), Repeat({0xE0, 9, 0x20}, 16)},
    };
    for (const BlockCase& c : cases) {
        const Bytes record = ConverFileBMPtoPCX3(BlockFrame(c.start), {});
        const std::vector<Bytes> blocks = BlocksOf(record);
        ASSERT_EQ(blocks.size(), 2u) << c.name;
        EXPECT_EQ(blocks[0], c.expected) << c.name;
        // The second block must come out as 32 raw pixels of 200 whatever the first one held, so
        // no segment may run on across the block boundary.
        EXPECT_EQ(blocks[1], Raw(0xFF, 32, 200)) << c.name;
    }
}

// The segments of one type-3 block as (kind, pixel count, raw bytes).
struct Segment {
    // For 0 to 6 the kind is itself the index of the run; 7 marks a raw segment.
    int kind;
    // From 1 to 32, since the five low bits store the count less one.
    int count;
    // Stays empty for a run, whose pixels are all given by its kind.
    Bytes raw;
};

// Expects a block that starts at a segment's first byte and ends with a whole segment. Raw bytes
// must be stepped over here, or a pixel value would be read as the next segment's first byte.
std::vector<Segment> SegmentsOf(const Bytes& block) {
    std::vector<Segment> segments;
    for (std::size_t i = 0; i < block.size();) {
        Segment s{block[i] >> 5, (block[i] & 31) + 1, {}};
        ++i;
        if (s.kind == 7) {
            s.raw.assign(block.begin() + static_cast<std::ptrdiff_t>(i),
                         block.begin() + static_cast<std::ptrdiff_t>(i) + s.count);
            i += static_cast<std::size_t>(s.count);
        }
        segments.push_back(s);
    }
    return segments;
}

TEST(Type3BlockCoding, RandomBlocksHaveNoRawLowIndicesAndNoSegmentThatCouldGrow) {
    for (int limit : {8, 10, 16, 256}) {
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            const imaging::IndexedImage frame = spriteloom::testing::RandomImage(128, 16, seed, limit);
            for (const Bytes& block : BlocksOf(ConverFileBMPtoPCX3(frame, {}))) {
                const std::vector<Segment> segments = SegmentsOf(block);
                int pixels = 0;
                for (std::size_t k = 0; k < segments.size(); ++k) {
                    pixels += segments[k].count;
                    for (std::uint8_t v : segments[k].raw) EXPECT_GE(v, 7) << "limit " << limit;
                    if (k > 0) {
                        // Two neighbours of one kind could have been a single segment: a block has
                        // 32 pixels and a count reaches 32, so the limit never forces a split.
                        EXPECT_NE(segments[k].kind, segments[k - 1].kind) << "limit " << limit;
                    }
                }
                EXPECT_EQ(pixels, 32);
            }
        }
    }
}

// Pixels as (row, column) with rows counted from 0 at the bottom of the picture.
void Put(imaging::IndexedImage& image, int row, int column, std::uint8_t value) {
    // Image rows count from the top, so the row is turned over: row 12 of a picture 16 high is y =
    // 3.
    image.at(column, image.height - 1 - row) = value;
}

// A 32 x 16 map object: a line of index 200 in column 12 from row 1 to row 12, whose shadow is
// (2, 11), (3, 11), (4, 10), (6, 8), (6, 10), (7, 9), (7, 10), (8, 9), (9, 8) and (10, 8).
imaging::IndexedImage LineObject(int height = 16) {
    // A greater height adds empty rows above the line only, because Put counts from the bottom.
    imaging::IndexedImage image = spriteloom::testing::MakeImage(32, height);
    for (int r = 1; r <= 12; ++r) Put(image, r, 12, 200);
    return image;
}

TEST(Type3Encoder, ShadowPixelsCodeAsRunsOfKindFour) {
    FrameOptions options;
    options.shadow = true;
    const Bytes record = ConverFileBMPtoPCX3(LineObject(), options);
    const std::vector<Bytes> blocks = BlocksOf(record);
    ASSERT_EQ(HeadOf(record).topMargin, 3);  // row 12 from the bottom is the top opaque row
    ASSERT_EQ(blocks.size(), 13u);
    // Stored rows run from the top: block k holds row 12 - k from the bottom.
    EXPECT_EQ(blocks[12 - 2], (Bytes{0x0A, 0x80, 0xE0, 200, 0x12}));
    // Row 6 has shadow in columns 8 and 10: 0x07 is columns 0 to 7, then 0x80, 0x00, 0x80, 0x00
    // are single pixels in columns 8 to 11, the raw 200 is column 12 and 0x12 the 19 pixels after
    // it.
    EXPECT_EQ(blocks[12 - 6], (Bytes{0x07, 0x80, 0x00, 0x80, 0x00, 0xE0, 200, 0x12}));
    EXPECT_EQ(blocks[12 - 7], (Bytes{0x08, 0x81, 0x00, 0xE0, 200, 0x12}));
    EXPECT_EQ(blocks[12 - 11], (Bytes{0x0B, 0xE0, 200, 0x12}));
    EXPECT_EQ(blocks[12], (Bytes{0x1F}));  // row 0, transparent under the object
}

// A shadow drawn after the crop would be cast by the five rows of the line that remain, not by all
// twelve.
TEST(Type3Encoder, ShadowIsDrawnOnTheWholePictureBeforeTheCrop) {
    // The line in a 64 x 24 frame, cut to the top 32 x 16: rows 8 to 23 from the bottom stay.
    imaging::IndexedImage frame = spriteloom::testing::MakeImage(64, 24);
    for (int r = 1; r <= 12; ++r) Put(frame, r, 12, 200);
    FrameOptions options;
    options.shadow = true;
    options.fixedSize = true;
    options.fixedWidth = 32;
    options.fixedHeight = 16;
    const Bytes record = ConverFileBMPtoPCX3(frame, options);

    imaging::IndexedImage expected = spriteloom::testing::MakeImage(32, 16);
    // The picture's row r from the bottom is row r - 8 of the cut picture.
    for (int r = 8; r <= 12; ++r) Put(expected, r - 8, 12, 200);
    // These are the shadow pixels (8, 9), (9, 8) and (10, 8) listed at LineObject; the others lie
    // in rows 2 to 7, which the crop removes.
    Put(expected, 8 - 8, 9, 4);
    Put(expected, 9 - 8, 8, 4);
    Put(expected, 10 - 8, 8, 4);
    const DecodedFrame decoded = DecodeFrameRecord(record);
    EXPECT_EQ(decoded.head.fullWidth, 32u);
    EXPECT_EQ(decoded.head.fullHeight, 16u);
    EXPECT_EQ(CanvasOf(decoded).pixels, expected.pixels);
}

TEST(Type3Encoder, PreparationFollowsTheOptions) {
    const imaging::IndexedImage frame = LineObject(20);
    imaging::IndexedImage shadowed = frame;
    // Works in place, hence the copy: the plain frame is still needed as input and as an expected
    // picture.
    imaging::showdowObjects(shadowed);
    // The frame keeps its top left corner, so padding appears on the right and at the bottom.
    imaging::IndexedImage padded = spriteloom::testing::MakeImage(64, 24);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 32; ++x) padded.at(x, y) = frame.at(x, y);
    }
    struct Case {
        const char* name;
        FrameOptions options;
        const imaging::IndexedImage* expected;
    };
    const Case cases[] = {
        {"no options", {}, &frame},
        {"light border ticked: no border for map objects", {.lightBorder = true, .marked = true}, &frame},
        {"shadow", {.shadow = true}, &shadowed},
        {"shadow with the light border", {.shadow = true, .lightBorder = true, .marked = true}, &shadowed},
        {"fixed size larger than the frame pads with index 0",
         {.fixedSize = true, .fixedWidth = 64, .fixedHeight = 24},
         &padded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedFrame decoded = DecodeFrameRecord(ConverFileBMPtoPCX3(frame, c.options));
        EXPECT_EQ(static_cast<int>(decoded.head.fullWidth), c.expected->width);
        EXPECT_EQ(static_cast<int>(decoded.head.fullHeight), c.expected->height);
        EXPECT_EQ(CanvasOf(decoded).pixels, c.expected->pixels);
    }
}

TEST(Type3Encoder, TheWidthAfterTheCropMustBeAMultipleOf32) {
    const imaging::IndexedImage wide = spriteloom::testing::RandomImage(100, 8, 2);
    FrameOptions cut;
    cut.fixedSize = true;
    cut.fixedWidth = 64;
    cut.fixedHeight = 8;
    EXPECT_EQ(HeadOf(ConverFileBMPtoPCX3(wide, cut)).width, 64u);
    // The same picture uncut is refused, as 100 is no multiple of 32; the cut to 64 above passes,
    // so the source width alone does not decide.
    EXPECT_THROW(ConverFileBMPtoPCX3(wide, {}), FrameRefused);

    cut.fixedWidth = 50;
    // Caught by hand rather than with EXPECT_THROW so that the message can be checked: it must
    // name the cut width, 50, not the 64 of the source.
    try {
        ConverFileBMPtoPCX3(spriteloom::testing::RandomImage(64, 8, 2), cut);
        ADD_FAILURE() << "a fixed width of 50 was accepted";
    } catch (const FrameRefused& e) {
        EXPECT_NE(e.text().find("50 pixels wide"), std::string::npos) << e.text();
    }
}

TEST(Type3Encoder, FixedSizeBeyondTheFrameLimitsIsRefused) {
    FrameOptions huge;
    huge.fixedSize = true;
    // 32000 is 1000 * 32, so the refusal cannot come from the multiple-of-32 rule.
    huge.fixedWidth = 32000;
    huge.fixedHeight = 32000;
    EXPECT_THROW(ConverFileBMPtoPCX3(spriteloom::testing::RandomImage(32, 8, 2), huge), FrameRefused);
}

}  // namespace
}  // namespace spriteloom::encoders
