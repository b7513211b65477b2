/*
 * Pins down the type-1 record, from the code of a single row up to whole frames. Indices 0 to 7
 * are stored as runs (index, length - 1) of up to 254 pixels, the others as raw segments (255,
 * length - 1, indices) of up to 255. The frame tests follow a picture's path: shadow and border
 * are drawn, the fixed size is applied, the opaque box is found, and its rows are written behind a
 * 32-byte head and a table of row offsets. Results are checked against literal bytes or by
 * decoding the record again.
 */
#include "encoders/ConverFileBMPtoPCX1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoders/FindOpaqueBounds.h"
#include "encoders/FrameDecoder.h"
#include "encoders/FrameRecordHead.h"
#include "imaging/CreatureShadow.h"
#include "support/RecordBytes.h"
#include "support/BmpBuilder.h"

namespace spriteloom::encoders {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The buffer needs its worst-case size before the call, because the coder writes through a bare
// pointer and reports only afterwards how many bytes it used; the resize then cuts off the rest.
Bytes Code(const Bytes& row) {
    Bytes out(MaxType1RowBytes(row.size()));
    out.resize(CodeType1Row(row, out.data()));
    return out;
}

Bytes Repeat(std::size_t n, std::uint8_t v) { return Bytes(n, v); }
// Values climb from `first` to 255 and start over: Raw(300) goes from 8 to 255 in 248 pixels, then
// begins again at 8. With `first` at 8 or above, no pixel can be run-coded.
Bytes Raw(std::size_t n, std::uint8_t first = 8) {
    Bytes row(n);
    for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(first + i % (256 - first));
    return row;
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A raw segment of the given indices.
Bytes RawSegment(const Bytes& indices) { return Bytes{255, static_cast<std::uint8_t>(indices.size() - 1)} + indices; }
// The caller keeps from + n within b.size(); the iterators are not checked.
Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

struct RowCase {
    const char* name;
    Bytes row;
    Bytes coded;
};

// Long stretches are split greedily, with the full segments first: 600 zeros become 254 + 254 +
// 92, stored as 253, 253 and 91. The two limits differ by one, so 255 equal low pixels need a
// second run of one pixel, while 255 raw pixels still fit a single segment.
TEST(CodeType1Row, Cases) {
    const Bytes raw300 = Raw(300);
    const RowCase cases[] = {
        {"600 transparent pixels, then index 9", Repeat(600, 0) + Bytes{9},
         {0, 253, 0, 253, 0, 91, 255, 0, 9}},
        {"run of 254", Repeat(254, 4), {4, 253}},
        {"run of 255", Repeat(255, 1), {1, 253, 1, 0}},
        {"run of 508", Repeat(508, 0), {0, 253, 0, 253}},
        {"run of 509", Repeat(509, 0), {0, 253, 0, 253, 0, 0}},
        {"raw stretch of 255", Slice(raw300, 0, 255), RawSegment(Slice(raw300, 0, 255))},
        {"raw stretch of 256", Slice(raw300, 0, 256),
         RawSegment(Slice(raw300, 0, 255)) + RawSegment(Slice(raw300, 255, 1))},
        {"raw stretch of 510", Raw(510, 100), RawSegment(Slice(Raw(510, 100), 0, 255)) +
                                                  RawSegment(Slice(Raw(510, 100), 255, 255))},
        {"9, 3, 9, 3", {9, 3, 9, 3}, {255, 0, 9, 3, 0, 255, 0, 9, 3, 0}},
        {"index 7 is run-coded, index 8 raw", {7, 8, 7}, {7, 0, 255, 0, 8, 7, 0}},
        {"index 255 inside a raw stretch", {200, 255, 8}, {255, 2, 200, 255, 8}},
        {"neighbouring runs of different low indices", {1, 1, 2, 0, 0, 0}, {1, 1, 2, 0, 0, 2}},
        {"run, raw, run past the 16-pixel steps", Repeat(37, 0) + Raw(40, 9) + Repeat(20, 5),
         Bytes{0, 36} + RawSegment(Raw(40, 9)) + Bytes{5, 19}},
        {"single pixel", {0}, {0, 0}},
        {"empty row", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Code(c.row), c.coded) << c.name;
}

// Whole alternating rows: every pixel its own segment, the most bytes a row can take.
TEST(CodeType1Row, StaysWithinItsBound) {
    Bytes alternating, lows;
    for (int i = 0; i < 1000; ++i) {
        alternating.push_back(i % 2 ? 3 : 9);
        lows.push_back(static_cast<std::uint8_t>(i % 8));
    }
    // 500 pairs of a one-pixel raw segment (3 bytes) and a one-pixel run (2 bytes) make 500 * 5 =
    // 2500 bytes; 1000 one-pixel runs make 2000.
    EXPECT_EQ(Code(alternating).size(), 2500u);
    EXPECT_EQ(Code(lows).size(), 2000u);
    const Bytes single{200};
    // A lone raw pixel takes 3 bytes, which is exactly the bound for a width of 1.
    EXPECT_EQ(Code(single).size(), MaxType1RowBytes(1));
}

// Sets the canvas and leaves the other options at their defaults. The casts keep 16 bits, so a
// size above 65535 would wrap.
FrameOptions Canvas(int w, int h) {
    FrameOptions options;
    options.firstFrameWidth = static_cast<std::uint16_t>(w);
    options.firstFrameHeight = static_cast<std::uint16_t>(h);
    return options;
}

TEST(Type1, SinglePixelRecordByteForByte) {
    imaging::IndexedImage frame(20, 20);
    frame.at(5, 7) = 9;
    const Bytes record = ConverFileBMPtoPCX1(frame, Canvas(20, 20));
    // The data size is 8 bytes of offsets + 3 + 2 = 13. Offsets count from the start of the offset
    // table, so the first row lies at 8, just after two 4-byte entries, and the second at 8 + 3 =
    // 11.
    const Bytes expected = {
        13, 0, 0, 0,  1, 0, 0, 0,  20, 0, 0, 0,  20, 0, 0, 0,   // dataSize, type, canvas
        1, 0, 0, 0,   2, 0, 0, 0,  5, 0, 0, 0,   7, 0, 0, 0,    // width 1, height 2, margins
        8, 0, 0, 0,   11, 0, 0, 0,                              // row offsets
        255, 0, 9,                                               // row 7
        0, 0,                                                    // the transparent row below
    };
    EXPECT_EQ(record, expected);
}

TEST(Type1, WhollyTransparentFrameStoresNoRows) {
    // The bounds of an empty picture: left 0, top H, right W, bottom H.
    const Bytes record = ConverFileBMPtoPCX1(imaging::IndexedImage(30, 12), Canvas(40, 50));
    // Top equals bottom, so the height is 0: no offsets and no rows follow the 32-byte head.
    ASSERT_EQ(record.size(), 32u);
    EXPECT_EQ(ReadHead(record.data()), (FrameRecordHead{0, 1, 40, 50, 30, 0, 0, 12}));
}

// The stored rows of a type-1 record, read back by the frame decoder.
std::vector<Bytes> RowsOf(const Bytes& record) {
    const DecodedFrame decoded = DecodeFrameRecord(record);
    EXPECT_EQ(decoded.head.encodingType, 1u);
    // Ties the stored size to the real length of the record. Tests that copy dataSize from the
    // record into their expected head depend on this check.
    EXPECT_EQ(record.size(), 32u + decoded.head.dataSize);
    std::vector<Bytes> rows;
    for (int y = 0; y < decoded.stored.height; ++y)
        rows.emplace_back(decoded.stored.row(y).begin(), decoded.stored.row(y).end());
    return rows;
}

TEST(Type1, StoresTheOpaqueBoxFromItsTopRow) {
    // Rows 10 to 14 hold the figure; row 15 is the transparent row below it.
    imaging::IndexedImage frame(30, 25);
    // Index 2 at x = 12 splits each figure row into raw, run and raw segments of 8, 1 and 8
    // pixels.
    for (int y = 10; y < 15; ++y)
        for (int x = 4; x < 21; ++x) frame.at(x, y) = static_cast<std::uint8_t>(x == 12 ? 2 : 40 + y);
    const Bytes record = ConverFileBMPtoPCX1(frame, Canvas(30, 25));
    // Width is 21 - 4 = 17, and height is the 5 figure rows plus the transparent one.
    EXPECT_EQ(ReadHead(record.data()), (FrameRecordHead{ReadHead(record.data()).dataSize, 1, 30, 25, 17, 6, 4, 10}));
    const std::vector<Bytes> rows = RowsOf(record);
    ASSERT_EQ(rows.size(), 6u);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(rows[static_cast<std::size_t>(k)], Bytes(frame.row(10 + k).begin() + 4, frame.row(10 + k).begin() + 21));
    EXPECT_EQ(rows[5], Bytes(17, 0));
}

TEST(Type1, AbsoluteOffsetsAreTakenFromTheMargins) {
    imaging::IndexedImage frame(20, 20);
    frame.at(5, 7) = 9;
    // The offset is subtracted, so it can push a margin below zero: x = 10 gives 5 - 10 = -5,
    // while x = -175 gives 180.
    const std::pair<std::int32_t, std::int32_t> offsets[] = {{0, 0}, {-175, 0}, {10, 3}, {0, -4}};
    for (auto [x, y] : offsets) {
        FrameOptions options = Canvas(20, 20);
        options.offsetX = x;
        options.offsetY = y;
        // The record is a temporary that dies at the end of this statement, so the head is read
        // out within it.
        const FrameRecordHead head = ReadHead(ConverFileBMPtoPCX1(frame, options).data());
        EXPECT_EQ(head.leftMargin, 5 - x) << x;
        EXPECT_EQ(head.topMargin, 7 - y) << y;
    }
}

TEST(Type1, FixedSizeCropsButTheCanvasStaysTheFirstFrameSize) {
    imaging::IndexedImage frame = testing::CreatureLikeImage(452, 400, 5);
    frame.at(451, 100) = 77;  // in the two columns the crop takes away
    FrameOptions options = Canvas(452, 400);
    options.fixedSize = true;
    options.fixedWidth = 450;
    options.fixedHeight = 400;
    const imaging::IndexedImage prepared = PrepareType1Frame(frame, options);
    ASSERT_EQ(prepared.width, 450);
    ASSERT_EQ(prepared.height, 400);
    const Bytes record = ConverFileBMPtoPCX1(frame, options);
    const FrameRecordHead head = ReadHead(record.data());
    const OpaqueBounds box = FindOpaqueBounds(prepared);
    EXPECT_EQ(head.fullWidth, 452u);
    EXPECT_EQ(head.fullHeight, 400u);
    EXPECT_EQ(head.width, static_cast<std::uint32_t>(box.right - box.left));
    EXPECT_EQ(head.height, static_cast<std::uint32_t>(box.bottom - box.top));
    // The right edge is exclusive: had the pixel at x = 451 survived the crop, it would be 452.
    EXPECT_LT(box.right, 450);
    // Called for the checks it makes while decoding; the rows it returns are not needed.
    RowsOf(record);
}

TEST(Type1, FixedSizeLargerThanTheFramePadsWithTransparentPixels) {
    imaging::IndexedImage frame(10, 10, 50);
    // A canvas height of 12 leaves room for the 10 picture rows and the one below them.
    FrameOptions options = Canvas(10, 12);
    options.fixedSize = true;
    options.fixedWidth = 16;
    options.fixedHeight = 14;
    const Bytes record = ConverFileBMPtoPCX1(frame, options);
    // The box stays 10 wide; the padding adds one transparent row below the picture.
    EXPECT_EQ(ReadHead(record.data()), (FrameRecordHead{ReadHead(record.data()).dataSize, 1, 10, 12, 10, 11, 0, 0}));
    const std::vector<Bytes> rows = RowsOf(record);
    EXPECT_EQ(rows.front(), Bytes(10, 50));
    EXPECT_EQ(rows.back(), Bytes(10, 0));

    // On a canvas of the frame's own height that row would lie past the canvas: it is left out,
    // and the record stays on its canvas.
    const Bytes onCanvas = ConverFileBMPtoPCX1(frame, [&] {
        FrameOptions o = options;
        o.firstFrameHeight = 10;
        return o;
    }());
    EXPECT_EQ(ReadHead(onCanvas.data()), (FrameRecordHead{ReadHead(onCanvas.data()).dataSize, 1, 10, 10, 10, 10, 0, 0}));
    EXPECT_EQ(RowsOf(onCanvas), std::vector<Bytes>(10, Bytes(10, 50)));
}

TEST(Type1, RefusesAFixedSizeBeyondTheFrameLimits) {
    FrameOptions options = Canvas(10, 10);
    options.fixedSize = true;
    // The frame itself is a plain 10 x 10, so the fixed size is what gets refused. In the last
    // pair each side would fit 16 bits, but together they make 3.6 billion pixels, which a limit
    // per side alone would not catch.
    const std::pair<int, int> sizes[] = {{70000, 10}, {10, 70000}, {60000, 60000}};
    for (auto [w, h] : sizes) {
        options.fixedWidth = w;
        options.fixedHeight = h;
        EXPECT_THROW(ConverFileBMPtoPCX1(imaging::IndexedImage(10, 10, 9), options), FrameRefused) << w << " x " << h;
    }
}

TEST(Type1, PreparationDrawsShadowAndBorderOnTheWholePictureBeforeTheCrop) {
    const imaging::IndexedImage frame = testing::CreatureLikeImage(60, 48, 3);
    struct Case {
        bool shadow, border, marked, fixedSize;
    };
    // The fourth case asks for a border on an unmarked frame, which must leave the picture
    // unchanged and report that no preparation is needed.
    const Case cases[] = {{false, false, false, false}, {true, false, false, false}, {false, true, true, false},
                          {false, true, false, false},  {true, true, true, true},    {true, false, false, true}};
    for (const auto& c : cases) {
        FrameOptions options = Canvas(60, 48);
        options.shadow = c.shadow;
        options.lightBorder = c.border;
        options.marked = c.marked;
        options.fixedSize = c.fixedSize;
        options.fixedWidth = 40;
        options.fixedHeight = 30;
        imaging::IndexedImage expected = frame;
        // The expected picture is drawn on at its full 60 x 48 and cut afterwards. A preparation
        // that cropped first would draw without seeing the figure pixels outside the 40 x 30 area.
        imaging::showdowCreture(expected, c.shadow, c.border && c.marked);
        if (c.fixedSize) {
            imaging::IndexedImage cut(40, 30);
            cut.palette = expected.palette;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) cut.at(x, y) = expected.at(x, y);
            expected = cut;
        }
        EXPECT_EQ(PrepareType1Frame(frame, options), expected)
            << c.shadow << c.border << c.marked << c.fixedSize;
        EXPECT_EQ(Type1NeedsPreparation(options), c.shadow || (c.border && c.marked) || c.fixedSize);
    }
}

}  // namespace
}  // namespace spriteloom::encoders
