#include "encoders/FrameDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/DefRecords.h"

namespace spriteloom::encoders {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FrameRecord;
using testing::ImageFromRows;
using testing::RecordHead;

void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Table16(std::initializer_list<std::uint32_t> entries) {
    Bytes out;
    for (std::uint32_t e : entries) Put16(out, e);
    return out;
}
Bytes Table32(std::initializer_list<std::uint32_t> entries) {
    Bytes out;
    for (std::uint32_t e : entries) Put32(out, e);
    return out;
}

// The refusal of `record` by the decoder; the check, the pixel finder and the decoder onto a
// canvas must refuse it with the same text (or accept it as well).
std::string FailureText(const Bytes& record) {
    auto failure = [&](auto&& read) -> std::string {
        try {
            read();
        } catch (const ToolError& e) {
            return e.text();
        }
        return "";
    };
    const std::string decoded = failure([&] { DecodeFrameRecord(record); });
    EXPECT_EQ(failure([&] { CheckFrameRecord(record); }), decoded);
    EXPECT_EQ(failure([&] { CheckFrameRecordPlainly(record); }), decoded);
    EXPECT_EQ(failure([&] { FindStoredPixels(record); }), decoded);
    EXPECT_EQ(failure([&] { DecodeOntoCanvas(record, 8, 8); }), decoded);
    return decoded;
}

// The canvas of a record at a canvas size of its own, the long way: decode, then place.
imaging::IndexedImage PlacedCanvas(const Bytes& record, std::uint32_t w, std::uint32_t h) {
    DecodedFrame frame = DecodeFrameRecord(record);
    frame.head.fullWidth = w;
    frame.head.fullHeight = h;
    return CanvasOf(frame);
}

// Type 0 is the stored area's rows one after the other, as the game's engine reads it: a tile
// of 32 x 32 as this tool writes it, or a smaller area of another tool's.
TEST(FrameDecoder, Type0StoresItsAreaRowAfterRow) {
    Bytes data(1024);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    DecodedFrame tile = DecodeFrameRecord(FrameRecord(RecordHead(0, 32, 32, 32, 32), data));
    ASSERT_EQ(tile.stored.width, 32);
    ASSERT_EQ(tile.stored.height, 32);
    EXPECT_EQ(tile.stored.pixels, data);

    // 10 x 10 at (5, 6) on a 32 x 32 canvas, 100 data bytes.
    Bytes small(100);
    for (std::size_t i = 0; i < small.size(); ++i) small[i] = static_cast<std::uint8_t>(i + 1);
    DecodedFrame frame = DecodeFrameRecord(FrameRecord(RecordHead(0, 32, 32, 10, 10, 5, 6), small));
    ASSERT_EQ(frame.stored.width, 10);
    ASSERT_EQ(frame.stored.height, 10);
    EXPECT_EQ(frame.stored.pixels, small);
    imaging::IndexedImage canvas = CanvasOf(frame);
    ASSERT_EQ(canvas.width, 32);
    EXPECT_EQ(canvas.at(5, 6), 1);
    EXPECT_EQ(canvas.at(14, 15), 100);
    EXPECT_EQ(canvas.at(4, 6), 0);
    EXPECT_EQ(canvas.at(15, 15), 0);
    EXPECT_EQ(DecodeOntoCanvas(FrameRecord(RecordHead(0, 32, 32, 10, 10, 5, 6), small), 32, 32), canvas);

    // A head of 40 x 20 over 1024 bytes draws the first 800 of them as its 20 rows of 40.
    DecodedFrame wide = DecodeFrameRecord(FrameRecord(RecordHead(0, 40, 20, 40, 20), data));
    ASSERT_EQ(wide.stored.width, 40);
    ASSERT_EQ(wide.stored.height, 20);
    EXPECT_EQ(wide.stored.pixels, Bytes(data.begin(), data.begin() + 800));
}

TEST(FrameDecoder, Type1RunsAndRawSegmentsFillEachRowExactly) {
    // 5 x 3 stored area at (2, 1) on a 9 x 6 canvas.
    //   row 0: run of 7 x2, raw 9 200 255
    //   row 1: raw 3 1 (indices below 8 from another tool), run of 0 x3
    //   row 2: run of 0 x5
    Bytes row0 = {7, 1, 255, 2, 9, 200, 255};
    Bytes row1 = {255, 1, 3, 1, 0, 2};
    Bytes row2 = {0, 4};
    Bytes data = Cat({Table32({12, 12 + 7, 12 + 7 + 6}), row0, row1, row2});
    DecodedFrame frame = DecodeFrameRecord(FrameRecord(RecordHead(1, 9, 6, 5, 3, 2, 1), data));
    EXPECT_EQ(frame.stored.pixels, (Bytes{7, 7, 9, 200, 255, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0}));

    imaging::IndexedImage canvas = CanvasOf(frame);
    ASSERT_EQ(canvas.width, 9);
    ASSERT_EQ(canvas.height, 6);
    EXPECT_EQ(canvas.at(2, 1), 7);
    EXPECT_EQ(canvas.at(6, 1), 255);
    EXPECT_EQ(canvas.at(2, 2), 3);
    EXPECT_EQ(canvas.at(1, 1), 0);
    EXPECT_EQ(canvas.at(7, 1), 0);
    EXPECT_EQ(canvas.at(2, 0), 0);
}

TEST(FrameDecoder, Type1RowsMayShareDataAndLongRunsAreSplit) {
    // 600 pixels: (0, 253) (0, 253) (0, 91) (255, 0, 9); both rows point at the same bytes.
    Bytes row = {0, 253, 0, 253, 0, 91, 255, 0, 9};
    DecodedFrame frame = DecodeFrameRecord(FrameRecord(RecordHead(1, 601, 2, 601, 2), Cat({Table32({8, 8}), row})));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(frame.stored.at(599, y), 0);
        EXPECT_EQ(frame.stored.at(600, y), 9);
    }
}

// Rows sharing data in any order of their offsets: rising as this tool writes them, rising and
// then going back to an earlier row's, falling, and every row one. Each row decodes to the
// row its offset names, and the pixel finder sees them so.
TEST(FrameDecoder, Type1RowsShareDataWhateverTheOrderOfTheirOffsets) {
    // Three rows of 2 pixels behind a table of 5 offsets (20 bytes): A at 20, B at 24, C at 26.
    const Bytes a = {255, 1, 9, 10}, b = {3, 1}, c = {255, 0, 11, 0, 0};
    const Bytes rowA = {9, 10}, rowB = {3, 3}, rowC = {11, 0};
    struct Case {
        const char* what;
        std::initializer_list<std::uint32_t> offsets;
        std::vector<Bytes> rows;
        std::uint32_t right;
    };
    const Case cases[] = {
        {"rising", {20, 24, 26, 26, 26}, {rowA, rowB, rowC, rowC, rowC}, 2},
        {"rising, then back to earlier rows", {20, 24, 26, 20, 24}, {rowA, rowB, rowC, rowA, rowB}, 2},
        {"falling", {26, 24, 20, 20, 24}, {rowC, rowB, rowA, rowA, rowB}, 2},
        {"one row for all", {26, 26, 26, 26, 26}, {rowC, rowC, rowC, rowC, rowC}, 1},
        {"back to the first after a repeat", {20, 20, 24, 20, 26}, {rowA, rowA, rowB, rowA, rowC}, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Bytes record = FrameRecord(RecordHead(1, 2, 5, 2, 5), Cat({Table32(k.offsets), a, b, c}));
        const DecodedFrame frame = DecodeFrameRecord(record);
        for (int y = 0; y < 5; ++y) {
            const auto row = frame.stored.row(y);
            EXPECT_EQ(Bytes(row.begin(), row.end()), k.rows[static_cast<std::size_t>(y)]) << "row " << y;
        }
        EXPECT_EQ(FindStoredPixels(record).right, k.right);
        EXPECT_EQ(DecodeOntoCanvas(record, 2, 5), PlacedCanvas(record, 2, 5));
        EXPECT_EQ(FailureText(record), "");
    }
}

TEST(FrameDecoder, Types2And3DecodeTheirBlockCodings) {
    // One block of 5, 3, 3, 9 and 28 pixels of index 0, as each type codes it.
    const Bytes type2Block = {0xA0, 0xE2, 3, 3, 9, 0x1B};
    const Bytes type3Block = {0xA0, 0x61, 0xE0, 9, 0x1B};
    Bytes expected(32, 0);
    expected[0] = 5, expected[1] = 3, expected[2] = 3, expected[3] = 9;
    for (auto [type, block] : {std::pair{2u, type2Block}, std::pair{3u, type3Block}}) {
        Bytes data = Cat({Table16({4, 4 + static_cast<std::uint32_t>(block.size())}), block});
        DecodedFrame frame = DecodeFrameRecord(FrameRecord(RecordHead(type, 32, 10, 32, 1, 0, 4), data));
        EXPECT_EQ(frame.stored.pixels, expected) << "type " << type;
        imaging::IndexedImage canvas = CanvasOf(frame);
        EXPECT_EQ(canvas.at(0, 4), 5) << "type " << type;
        EXPECT_EQ(canvas.at(0, 3), 0) << "type " << type;
    }
}

// Rows of types 2 and 3 are read as the game's engine reads them: segments of the stored width,
// from the table's first offset on (type 2) or from the offset of each row's first block
// (type 3, entry y x floor(width / 32)).
TEST(FrameDecoder, BlockRowsAreReadAsTheEngineReadsThem) {
    // Type 2, 21 x 3 as another tool writes it: one offset, then rows of 21 pixels, a segment
    // crossing no block at all. Row 0: 5 of 0, raw 9 9, 14 of 3; row 1: 21 of 1; row 2: raw x21.
    Bytes raw21 = {0xF4};
    for (int i = 0; i < 21; ++i) raw21.push_back(static_cast<std::uint8_t>(100 + i));
    Bytes type2 = Cat({Table16({2}), {0x04, 0xE1, 9, 9, 0x6D}, {0x34}, raw21});
    DecodedFrame frame = DecodeFrameRecord(FrameRecord(RecordHead(2, 21, 3, 21, 3), type2));
    ASSERT_EQ(frame.stored.width, 21);
    Bytes expected(5, 0);
    expected.insert(expected.end(), {9, 9});
    expected.insert(expected.end(), 14, 3);
    expected.insert(expected.end(), 21, 1);
    expected.insert(expected.end(), raw21.begin() + 1, raw21.end());
    EXPECT_EQ(frame.stored.pixels, expected);
    EXPECT_EQ(FailureText(FrameRecord(RecordHead(2, 21, 3, 21, 3), type2)), "");

    // Type 3, 40 x 2: entries 0 and 1 (y x 1) start the rows; a row runs on past its first block
    // wherever the other entries point. Row 0: 32 raw of 200, 8 of 0; row 1: 8 of 2, 32 of 4.
    Bytes fill200 = {0xFF};
    fill200.insert(fill200.end(), 32, 200);
    Bytes row0 = Cat({fill200, {0x07}});
    Bytes row1 = {0x47, 0x9F};
    Bytes type3 = Cat({Table16({8 + static_cast<std::uint32_t>(row1.size()), 8, 0xEEEE, 0xEEEE}), row1, row0});
    frame = DecodeFrameRecord(FrameRecord(RecordHead(3, 40, 2, 40, 2), type3));
    ASSERT_EQ(frame.stored.width, 40);
    for (int x = 0; x < 32; ++x) EXPECT_EQ(frame.stored.at(x, 0), 200);
    for (int x = 32; x < 40; ++x) EXPECT_EQ(frame.stored.at(x, 0), 0);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(frame.stored.at(x, 1), 2);
    for (int x = 8; x < 40; ++x) EXPECT_EQ(frame.stored.at(x, 1), 4);

    // Type 3 narrower than 32: every row starts at entry 0.
    frame = DecodeFrameRecord(FrameRecord(RecordHead(3, 8, 3, 8, 3), Cat({Table16({6, 0, 0}), {0xE0, 7, 0x46}})));
    EXPECT_EQ(frame.stored.pixels, (Bytes{7, 2, 2, 2, 2, 2, 2, 2, 7, 2, 2, 2, 2, 2, 2, 2, 7, 2, 2, 2, 2, 2, 2, 2}));
}

TEST(FrameDecoder, WhollyTransparentFramesStoreNothing) {
    DecodedFrame type1 = DecodeFrameRecord(FrameRecord(RecordHead(1, 20, 20, 20, 0, 0, 20), {}));
    EXPECT_EQ(type1.stored.height, 0);
    EXPECT_EQ(CanvasOf(type1), imaging::IndexedImage(20, 20));
    // Rows of no pixels, sharing their (empty) data.
    const Bytes empty = FrameRecord(RecordHead(1, 20, 20, 0, 2), Table32({8, 8}));
    EXPECT_EQ(DecodeFrameRecord(empty).stored.pixels.size(), 0u);
    EXPECT_EQ(FailureText(empty), "");

    for (std::uint32_t type : {2u, 3u}) {
        DecodedFrame frame = DecodeFrameRecord(FrameRecord(RecordHead(type, 64, 8, 64, 0, 0, 8), Table16({2})));
        EXPECT_EQ(frame.head.dataSize, 2u);
        EXPECT_EQ(frame.stored.height, 0);
        EXPECT_EQ(CanvasOf(frame), imaging::IndexedImage(64, 8));
    }
}

TEST(FrameDecoder, CanvasClipsStoredAreaOutsideIt) {
    // A 4 x 2 area of index 9 at (-2, 3) on a 3 x 4 canvas: columns 0 and 1 of canvas row 3.
    Bytes row = {255, 3, 9, 9, 9, 9};
    Bytes data = Cat({Table32({8, 8}), row});
    imaging::IndexedImage canvas = CanvasOf(DecodeFrameRecord(FrameRecord(RecordHead(1, 3, 4, 4, 2, -2, 3), data)));
    EXPECT_EQ(canvas.width, 3);
    EXPECT_EQ(canvas.pixels, ImageFromRows({"...", "...", "...", "99."}).pixels);

    // Wholly outside: nothing lands on the canvas.
    canvas = CanvasOf(DecodeFrameRecord(FrameRecord(RecordHead(1, 3, 4, 4, 2, 10, -10), data)));
    EXPECT_EQ(canvas, imaging::IndexedImage(3, 4));
}

TEST(FrameDecoder, BytesAfterTheDataAreIgnored) {
    Bytes record = FrameRecord(RecordHead(1, 2, 1, 2, 1), Cat({Table32({4}), {0, 1}}));
    record.insert(record.end(), {0xEE, 0xEE, 0xEE});
    EXPECT_EQ(DecodeFrameRecord(record).stored.pixels, (Bytes{0, 0}));
}

TEST(FrameDecoder, DamagedRecordsAreRefusedWithTheReason) {
    Bytes dataSizeTooLarge = FrameRecord(RecordHead(1, 2, 1, 2, 1), Cat({Table32({4}), {0, 1}}));
    dataSizeTooLarge[0] = 7;
    struct Case {
        const char* name;
        Bytes record;
        std::string text;
    };
    const Case cases[] = {
        {"shorter than the head", Bytes(20), "The frame record is 20 bytes long, shorter than its 32-byte head"},
        {"dataSize past the end", dataSizeTooLarge,
         "The frame record's data of 7 bytes runs past its end (6 bytes follow the head)"},
        {"unknown type", FrameRecord(RecordHead(4, 1, 1, 1, 1), {}), "The frame record has the unknown encoding type 4"},
        {"type 0 short", FrameRecord(RecordHead(0, 32, 32, 32, 32), Bytes(1000)),
         "The type-0 frame holds 1000 data bytes; its stored area of 32 x 32 needs 1024"},
        {"type 0 area past its data", FrameRecord(RecordHead(0, 64, 64, 64, 64), Bytes(1024)),
         "The type-0 frame holds 1024 data bytes; its stored area of 64 x 64 needs 4096"},
        {"huge area", FrameRecord(RecordHead(1, 10, 10, 70000, 1), {}),
         "The frame's stored area of 70000 x 1 pixels is larger than a frame can be"},
        {"type 1 table", FrameRecord(RecordHead(1, 4, 4, 4, 3), Bytes(8)),
         "The type-1 offset table of 3 rows (12 bytes) does not fit in the frame's 8 data bytes"},
        {"type 1 offset outside", FrameRecord(RecordHead(1, 2, 2, 2, 2), Cat({Table32({8, 30}), {0, 1}})),
         "Row 2 of 2: its offset 30 lies outside the pixel data (bytes 8 to 10)"},
        {"type 1 offset in table", FrameRecord(RecordHead(1, 2, 1, 2, 1), Cat({Table32({2}), {0, 1}})),
         "Row 1 of 1: its offset 2 lies outside the pixel data (bytes 4 to 6)"},
        {"type 1 row cut", FrameRecord(RecordHead(1, 4, 1, 4, 1), Cat({Table32({4}), {0, 1, 0}})),
         "Row 1 of 1: the segment at data byte 6 runs past the end of the frame data (7 bytes)"},
        {"type 1 raw cut", FrameRecord(RecordHead(1, 4, 1, 4, 1), Cat({Table32({4}), {255, 3, 9, 9}})),
         "Row 1 of 1: the raw segment at data byte 4 runs past the end of the frame data (8 bytes)"},
        {"type 1 past width", FrameRecord(RecordHead(1, 4, 1, 4, 1), Cat({Table32({4}), {0, 1, 3, 2}})),
         "Row 1 of 1: the segment at data byte 6 covers 3 pixels from column 2, past the row's width of 4"},
        {"type 1 run past width", FrameRecord(RecordHead(1, 4, 1, 4, 1), Cat({Table32({4}), {52, 4}})),
         "Row 1 of 1: the segment at data byte 4 covers 5 pixels from column 0, past the row's width of 4"},
        {"type 2 no table", FrameRecord(RecordHead(2, 64, 2, 64, 2), Bytes(1)),
         "The type-2 offset table needs 2 bytes for the rows' offsets; the frame has 1 data bytes"},
        {"type 2 rows past the data", FrameRecord(RecordHead(2, 64, 2, 64, 2), Bytes(6)),
         "Row 1 of 2: the segment at data byte 6 runs past the end of the frame data (6 bytes)"},
        {"type 3 table", FrameRecord(RecordHead(3, 64, 2, 64, 2), Bytes(4)),
         "The type-3 offset table needs 6 bytes for the rows' offsets; the frame has 4 data bytes"},
        {"type 3 offset outside", FrameRecord(RecordHead(3, 32, 1, 32, 1), Cat({Table16({9, 5}), {0x1F}})),
         "Row 1 of 1: its offset 9 lies outside the pixel data (5 bytes)"},
        {"type 3 row cut", FrameRecord(RecordHead(3, 64, 1, 64, 1), Cat({Table16({6, 7, 8}), {0x1F, 0x0F}})),
         "Row 1 of 1: the segment at data byte 8 runs past the end of the frame data (8 bytes)"},
        {"type 2 segment past the row", FrameRecord(RecordHead(2, 32, 1, 32, 1), Cat({Table16({4, 6}), {0x0F, 0x10}})),
         "Row 1 of 1: the segment at data byte 5 covers 17 pixels from column 16, past the row's width of 32"},
        {"type 2 raw cut", FrameRecord(RecordHead(2, 32, 1, 32, 1), Cat({Table16({4, 9}), {0xFF, 1, 2, 3}})),
         "Row 1 of 1: the raw segment at data byte 4 runs past the end of the frame data (8 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(FailureText(c.record), c.text) << c.name;
}

// Other tools store runs of any palette index, as the game's engine draws them: every segment
// code but 255 is a run of that index.
TEST(FrameDecoder, Type1RunsOfAnyIndexAreRead) {
    // 6 x 2: a run of 52 x3, a run of 254 x2, a raw 9; a run of 8 x6 (the longest code, 254, too).
    Bytes row0 = {52, 2, 254, 1, 255, 0, 9};
    Bytes row1 = {8, 5};
    Bytes record = FrameRecord(RecordHead(1, 6, 2, 6, 2), Cat({Table32({8, 15}), row0, row1}));
    EXPECT_EQ(DecodeFrameRecord(record).stored.pixels, (Bytes{52, 52, 52, 254, 254, 9, 8, 8, 8, 8, 8, 8}));
    EXPECT_EQ(CheckFrameRecord(record), DecodeFrameRecord(record).head);
    const StoredPixels p = FindStoredPixels(record);
    EXPECT_TRUE(p.any && p.inLastRow);
    EXPECT_EQ(p.right, 6u);
}

TEST(FrameDecoder, StoredPixelsSayWhereTheOpaquePixelsLie) {
    struct Case {
        const char* what;
        Bytes record;
        StoredPixels expected;
    };
    const Case cases[] = {
        {"nothing stored", FrameRecord(RecordHead(1, 20, 20, 20, 0, 0, 20), {}), {false, false, 0}},
        {"transparent last row", FrameRecord(RecordHead(1, 6, 2, 6, 2), Cat({Table32({8, 14}), {0, 1, 3, 0, 0, 2}, {0, 5}})),
         {true, false, 3}},
        {"pixels in column 0 only, rows sharing data", FrameRecord(RecordHead(1, 4, 3, 4, 3), Cat({Table32({12, 12, 12}), {255, 0, 9, 0, 2}})),
         {true, true, 1}},
        {"raw pixels of index 0 count as transparent", FrameRecord(RecordHead(1, 4, 1, 4, 1), Cat({Table32({4}), {255, 3, 5, 0, 0, 0}})),
         {true, true, 1}},
        // A row of 40: 32 of 0, 7 of 0, one raw pixel at column 39.
        {"type 3 row of 40", FrameRecord(RecordHead(3, 40, 1, 40, 1), Cat({Table16({4, 5}), {0x1F}, {0x06, 0xE0, 1}})),
         {true, true, 40}},
        {"type 0 of 10 x 10", FrameRecord(RecordHead(0, 32, 32, 10, 10, 5, 6), Cat({Bytes(99, 0), {7}})), {true, true, 10}},
        {"type 0", FrameRecord(RecordHead(0, 32, 32, 32, 32), Cat({Bytes(1023, 0), {7}})), {true, true, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StoredPixels p = FindStoredPixels(c.record);
        EXPECT_EQ(p.any, c.expected.any);
        EXPECT_EQ(p.inLastRow, c.expected.inLastRow);
        EXPECT_EQ(p.right, c.expected.right);
    }
}

// Decoding straight onto a canvas of any size gives what decoding, then placing gives.
TEST(FrameDecoder, DecodingOntoACanvasIsDecodingThenPlacing) {
    Bytes fill = {0xFF};
    fill.insert(fill.end(), 32, 77);
    const Bytes records[] = {
        FrameRecord(RecordHead(1, 9, 6, 5, 3, 2, 1), Cat({Table32({12, 19, 25}), {7, 1, 255, 2, 9, 200, 255}, {255, 1, 3, 1, 0, 2}, {0, 4}})),
        FrameRecord(RecordHead(1, 3, 4, 4, 2, -2, 3), Cat({Table32({8, 8}), {255, 3, 9, 8, 7, 6}})),
        FrameRecord(RecordHead(2, 64, 1, 64, 1, 0, 2), Cat({Table16({4, 37}), fill, {0x1F}})),
        FrameRecord(RecordHead(0, 32, 32, 32, 32, 0, 0), Bytes(1024, 3)),
    };
    for (const Bytes& record : records) {
        for (auto [w, h] : {std::pair{9u, 6u}, std::pair{3u, 4u}, std::pair{70u, 40u}, std::pair{1u, 1u}}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            EXPECT_EQ(DecodeOntoCanvas(record, w, h), PlacedCanvas(record, w, h));
        }
    }
    EXPECT_EQ(FailureText(records[0]), "");
    try {
        DecodeOntoCanvas(records[0], 70000, 1);
        ADD_FAILURE() << "a canvas past the limits";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "The frame's canvas of 70000 x 1 pixels is larger than a frame can be");
    }
}

TEST(FrameDecoder, EveryCutOfAValidRecordDecodesOrFailsCleanly) {
    // Each prefix of a valid record, with dataSize left as it was or set to what remains, is
    // decoded from a buffer of exactly that size: it must either decode or raise ToolError.
    Bytes fill = {0xFF};
    fill.insert(fill.end(), 32, 77);
    const Bytes records[] = {
        FrameRecord(RecordHead(1, 601, 2, 601, 2), Cat({Table32({8, 17}), {0, 253, 0, 253, 0, 91, 255, 0, 9},
                                             {255, 2, 8, 9, 10, 0, 253, 0, 253, 0, 89}})),
        FrameRecord(RecordHead(2, 64, 1, 64, 1), Cat({Table16({6, 39, 40}), fill, {0x1F}})),
        FrameRecord(RecordHead(3, 64, 1, 64, 1), Cat({Table16({6, 7, 40}), {0x1F}, fill})),
        FrameRecord(RecordHead(0, 32, 32, 32, 32), Bytes(1024, 3)),
    };
    for (const Bytes& full : records) {
        for (std::size_t size = 0; size < full.size(); ++size) {
            for (bool fixSize : {false, true}) {
                Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
                if (fixSize && size >= 32) {
                    cut[0] = static_cast<std::uint8_t>(size - 32);
                    cut[1] = static_cast<std::uint8_t>((size - 32) >> 8);
                }
                // Every reader of records refuses the same cuts with the same texts.
                FailureText(cut);
            }
        }
        EXPECT_NO_THROW(DecodeFrameRecord(full));
    }
}

}  // namespace
}  // namespace spriteloom::encoders
