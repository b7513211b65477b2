// What the type-2 and type-3 records share: the head, the offset table, the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "encoders/BlockRecordParts.h"
#include "encoders/ConverFileBMPtoPCX2.h"
#include "encoders/ConverFileBMPtoPCX3.h"
#include "encoders/FrameDecoder.h"
#include "encoders/FrameRecordHead.h"
#include "support/RecordBytes.h"
#include "support/BmpBuilder.h"

namespace spriteloom::encoders {
namespace {

using testing::BlocksOf;
using testing::Bytes;
using testing::HeadOf;
using testing::TableOf;

// Lets each test run over both encoders. `type` is the number expected in the record's head, and
// `name` labels the failures.
struct Encoder {
    const char* name;
    std::uint32_t type;
    std::function<Bytes(const imaging::IndexedImage&, const FrameOptions&)> encode;
};

const Encoder kEncoders[] = {
    {"type 2", 2, ConverFileBMPtoPCX2},
    {"type 3", 3, ConverFileBMPtoPCX3},
};

// The text of the FrameRefused that `fn` raises, or "" when it raises none.
template <typename Fn>
std::string RefusalText(Fn&& fn) {
    // Other exceptions pass through and fail the test that made the call, so they are not mistaken
    // for a refusal.
    try {
        fn();
    } catch (const FrameRefused& e) {
        return e.text();
    }
    return "";
}

TEST(BlockRecord, TableHasOneEntryPerBlockAndOneMore) {
    struct Case {
        const char* name;
        int width, height, firstRow, lastRow;  // opaque pixels in these rows only
        std::uint32_t top, rows;
    };
    // The stored rows run from the first opaque row to one row past the last, as far as the frame
    // allows. Opaque rows 3 to 8 of 12 give top 3 and bottom 10, hence 7 rows. With the last
    // opaque row at 31 of 32 there is no row to add, and the bottom stays 32.
    const Case cases[] = {
        {"64 wide, top 3, bottom 10", 64, 12, 3, 8, 3, 7},
        {"96 x 32, top 0, bottom 32", 96, 32, 0, 31, 0, 32},
        {"32 wide, one row", 32, 1, 0, 0, 0, 1},
    };
    for (const Encoder& e : kEncoders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.name) + ", " + c.name);
            imaging::IndexedImage frame = spriteloom::testing::RandomImage(c.width, c.height, 5);
            for (int y = 0; y < c.height; ++y) {
                if (y < c.firstRow || y > c.lastRow) {
                    for (auto& p : frame.row(y)) p = 0;
                }
            }
            const Bytes record = e.encode(frame, {});
            const FrameRecordHead head = HeadOf(record);
            // One block for every 32 pixels of every stored row: 64 / 32 * 7 = 14 in the first
            // case. The table then has 15 entries and its first offset is 30.
            const std::size_t blocks = static_cast<std::size_t>(c.width / 32) * c.rows;
            EXPECT_EQ(head.encodingType, e.type);
            EXPECT_EQ(head.height, c.rows);
            EXPECT_EQ(head.topMargin, static_cast<std::int32_t>(c.top));
            EXPECT_EQ(head.dataSize, record.size() - FrameRecordHeadSize);
            const std::vector<std::uint16_t> table = TableOf(record);
            ASSERT_EQ(table.size(), blocks + 1);
            // Offsets count from the start of the table, so the first one equals the table's own
            // size in bytes. The extra last entry marks the end of the last block and therefore
            // equals the data size.
            EXPECT_EQ(table.front(), 2 * (blocks + 1));
            EXPECT_EQ(table.back(), head.dataSize);
            EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
            EXPECT_EQ(BlocksOf(record).size(), blocks);
        }
    }
}

TEST(BlockRecord, WhollyTransparentFrameStoresNoRows) {
    for (const Encoder& e : kEncoders) {
        SCOPED_TRACE(e.name);
        const Bytes record = e.encode(spriteloom::testing::MakeImage(64, 10), {});
        // With no rows there are no blocks, and the table shrinks to its closing entry. That
        // single 16-bit value is 2, the table's own length, which accounts for the data size and
        // for the two bytes checked after the head.
        FrameRecordHead expected;
        expected.dataSize = 2;
        expected.encodingType = e.type;
        expected.fullWidth = 64;
        expected.fullHeight = 10;
        expected.width = 64;
        expected.height = 0;
        expected.topMargin = 10;  // top is H for an empty picture
        EXPECT_EQ(HeadOf(record), expected);
        ASSERT_EQ(record.size(), FrameRecordHeadSize + 2);
        EXPECT_EQ(record[32], 2);
        EXPECT_EQ(record[33], 0);
    }
}

TEST(BlockRecord, AbsoluteOffsetsAreSubtractedFromTheMargins) {
    imaging::IndexedImage frame = spriteloom::testing::MakeImage(32, 20);
    frame.at(3, 6) = 9;  // top 6
    struct Case {
        std::int32_t x, y, left, top;
    };
    // Each margin is the picture's own margin minus the offset: the left one starts from 0 and the
    // top one from 6, so Y 10 gives 6 - 10 = -4. Negating INT32_MIN in 32 bits gives INT32_MIN
    // again.
    const Case cases[] = {
        {0, 0, 0, 6},
        {-175, 0, 175, 6},
        {40, 10, -40, -4},
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN + 6},  // wraps as the 32-bit fields do
    };
    for (const Encoder& e : kEncoders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.name) + ", X " + std::to_string(c.x) + ", Y " + std::to_string(c.y));
            FrameOptions options;
            options.offsetX = c.x;
            options.offsetY = c.y;
            const Bytes record = e.encode(frame, options);
            EXPECT_EQ(HeadOf(record).leftMargin, c.left);
            EXPECT_EQ(HeadOf(record).topMargin, c.top);
            // Only the head changes.
            const Bytes plain = e.encode(frame, {});
            // The comparison starts at byte 32, right after the head, so the table and the pixel
            // data must not depend on the offsets.
            EXPECT_TRUE(std::equal(record.begin() + 32, record.end(), plain.begin() + 32, plain.end()));
        }
    }
}

TEST(BlockRecord, WidthThatIsNotAMultipleOf32IsRefused) {
    for (const Encoder& e : kEncoders) {
        // Covers widths just below and just above a multiple as well as far from one. The message
        // has to state the actual width, and the second loop shows that true multiples pass.
        for (int width : {1, 16, 31, 33, 100, 450}) {
            SCOPED_TRACE(std::string(e.name) + ", width " + std::to_string(width));
            const imaging::IndexedImage frame = spriteloom::testing::RandomImage(width, 4, 3);
            const std::string text = RefusalText([&] { e.encode(frame, {}); });
            EXPECT_NE(text.find(std::to_string(width) + " pixels wide"), std::string::npos) << text;
            EXPECT_NE(text.find("multiple of 32"), std::string::npos) << text;
        }
        for (int width : {32, 64, 96, 640}) {
            EXPECT_EQ(RefusalText([&] { e.encode(spriteloom::testing::RandomImage(width, 4, 3), {}); }), "")
                << e.name << ", width " << width;
        }
    }
}

TEST(BlockRecord, RandomFramesRoundTrip) {
    struct Case {
        const char* name;
        int width, height;
        int limit;                 // pixel indices below this
        int clearTop, clearBottom;  // transparent rows at the top and at the bottom
    };
    // A small limit makes equal neighbours frequent and so produces runs, while 256 gives mostly
    // differing pixels. The cleared rows test that trimmed rows come back as index 0 at the right
    // height.
    const Case cases[] = {
        {"all indices", 64, 40, 256, 0, 0},
        {"indices below 8: runs of every kind", 96, 33, 8, 0, 0},
        {"indices 0 and 1", 32, 50, 2, 0, 0},
        {"transparent rows above and below", 128, 30, 12, 7, 9},
        {"one opaque row at the bottom", 32, 10, 256, 9, 0},
    };
    for (const Encoder& e : kEncoders) {
        for (const Case& c : cases) {
            for (std::uint32_t seed = 1; seed <= 5; ++seed) {
                SCOPED_TRACE(std::string(e.name) + ", " + c.name + ", seed " + std::to_string(seed));
                imaging::IndexedImage frame = spriteloom::testing::RandomImage(c.width, c.height, seed, c.limit);
                for (int y = 0; y < c.clearTop; ++y) std::fill(frame.row(y).begin(), frame.row(y).end(), 0);
                for (int y = c.height - c.clearBottom; y < c.height; ++y) {
                    std::fill(frame.row(y).begin(), frame.row(y).end(), 0);
                }
                const Bytes record = e.encode(frame, {});
                // The record alone must be enough to rebuild the picture at its full size,
                // including the rows left out at the top and bottom.
                const DecodedFrame decoded = DecodeFrameRecord(record);
                EXPECT_EQ(decoded.head.topMargin, c.clearTop);
                imaging::IndexedImage canvas = CanvasOf(decoded);
                // A record holds no palette, so the frame's is copied in before whole images are
                // compared.
                canvas.palette = frame.palette;
                EXPECT_EQ(canvas, frame);
            }
        }
    }
}

// A 32 x 1311 frame whose table and block data come to 65,504 + `lastBlock` bytes: 1310 rows of
// 48-byte blocks (index 200 and index 0 alternating), then one row of `lastBlock` bytes (a raw
// segment of lastBlock - 2 pixels and a run of index 0).
imaging::IndexedImage FrameOfDataSize(int lastBlock) {
    // The 1310 x 1 + 1 = 1311 blocks need 1312 table entries, or 2,624 bytes. Each alternating row
    // has 16 pairs of a one-pixel raw segment (2 bytes) and a one-byte run, 48 bytes in all.
    // Together that is 2,624 + 62,880 = 65,504.
    imaging::IndexedImage frame = spriteloom::testing::MakeImage(32, 1311);
    for (int y = 0; y < 1310; ++y) {
        for (int x = 0; x < 32; x += 2) frame.at(x, y) = 200;
    }
    // Ending with index 0 pixels keeps the row's size predictable: one code byte, lastBlock - 2
    // pixels and one byte for the run. For 31 that is 1 + 29 + 1.
    for (int x = 0; x < lastBlock - 2; ++x) frame.at(x, 1310) = 200;
    return frame;
}

TEST(BlockRecord, DataOf65536BytesOrMoreIsRefused) {
    for (const Encoder& e : kEncoders) {
        SCOPED_TRACE(e.name);
        // 65,504 + 31 = 65,535 is the largest offset a 16-bit table entry can hold, and the
        // closing entry must hold exactly that.
        const Bytes largest = e.encode(FrameOfDataSize(31), {});
        EXPECT_EQ(HeadOf(largest).dataSize, 65535u);
        EXPECT_EQ(TableOf(largest).back(), 65535u);
        EXPECT_EQ(BlocksOf(largest).back().size(), 31u);

        // One more byte makes the closing offset 65,536, which no longer fits in 16 bits. In the
        // 640 x 2000 frame below, 20 * 2000 blocks need a table of 80,002 bytes before any pixel
        // is stored.
        const std::string text = RefusalText([&] { e.encode(FrameOfDataSize(32), {}); });
        EXPECT_NE(text.find("65,536 bytes"), std::string::npos) << text;
        // Far too many blocks for the table alone.
        EXPECT_NE(RefusalText([&] { e.encode(spriteloom::testing::MakeImage(640, 2000, 1), {}); }), "");
    }
}

}  // namespace
}  // namespace spriteloom::encoders
