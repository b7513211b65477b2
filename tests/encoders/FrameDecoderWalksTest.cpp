// The check-only walks of the frame decoder (rows stepped without a test per segment, two rows
// at a time) against the plain walk, over rows of every shape: whole and cut, sound and
// damaged, near the end of the data and far from it. Both must accept the same records and
// refuse the others with the same text; decoding onto a canvas must give the picture that
// decoding and placing gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "encoders/FrameDecoder.h"
#include "model/ToolError.h"
#include "support/DefRecords.h"

namespace spriteloom::encoders {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FrameRecord;
using testing::RecordHead;

std::string Refusal(void (*read)(const Bytes&), const Bytes& record) {
    try {
        read(record);
    } catch (const ToolError& e) {
        return e.text();
    }
    return "";
}

// Checks `record` both ways and decodes it; returns the refusal ("" when it is read).
std::string ReadEveryWay(const Bytes& record) {
    const std::string plain = Refusal([](const Bytes& r) { CheckFrameRecordPlainly(r); }, record);
    EXPECT_EQ(Refusal([](const Bytes& r) { CheckFrameRecord(r); }, record), plain);
    EXPECT_EQ(Refusal([](const Bytes& r) { DecodeFrameRecord(r); }, record), plain);
    EXPECT_EQ(Refusal([](const Bytes& r) { HasRunsOfAnyIndex(r); }, record), plain);
    EXPECT_EQ(Refusal([](const Bytes& r) { FindStoredPixels(r); }, record), plain);
    if (plain.empty()) {
        // Where the pixels other than 0 lie, as the decoded picture shows it.
        const DecodedFrame frame = DecodeFrameRecord(record);
        StoredPixels expected;
        for (int y = 0; y < frame.stored.height; ++y)
            for (int x = 0; x < frame.stored.width; ++x)
                if (frame.stored.at(x, y) != 0) {
                    expected.any = true;
                    expected.right = std::max(expected.right, static_cast<std::uint32_t>(x + 1));
                    expected.bottom = static_cast<std::uint32_t>(y + 1);
                    expected.inLastRow = expected.inLastRow || y + 1 == frame.stored.height;
                }
        const StoredPixels found = FindStoredPixels(record);
        EXPECT_EQ(found.any, expected.any);
        EXPECT_EQ(found.right, expected.right);
        EXPECT_EQ(found.bottom, expected.bottom);
        EXPECT_EQ(found.inLastRow, expected.inLastRow);
    }
    return plain;
}

// How the segments of a made-up row are drawn.
// Dithered: segments of 1 to 5 pixels, raw ones between runs of 0 and 1 (shading drawn
// every other pixel).
enum class Segments { Runs, Raw, Mixed, Long, Dithered };

struct Shape {
    const char* name;
    std::uint32_t type, width, height;
    Segments segments;
};

// The segments of one row of `width` pixels: type 1 (code, n - 1 [, n raw bytes]) with runs of
// any index, or types 2 and 3 (kind x 32 + n - 1 [, n raw bytes]).
Bytes Row(std::uint32_t type, std::uint32_t width, Segments segments, std::mt19937& random) {
    Bytes row;
    const std::uint32_t most = type == 1 ? 256 : 32;
    for (std::uint32_t x = 0; x < width;) {
        std::uint32_t n = std::min<std::uint32_t>(width - x, 1 + random() % most);
        if (segments == Segments::Long) n = std::min(width - x, most);
        if (segments == Segments::Runs && random() % 4 != 0) n = std::min<std::uint32_t>(n, 1 + random() % 3);
        if (segments == Segments::Dithered) n = std::min<std::uint32_t>(width - x, 1 + random() % 5);
        const bool raw = segments == Segments::Raw || segments == Segments::Long ||
                         ((segments == Segments::Mixed || segments == Segments::Dithered) && random() % 2 == 0);
        const std::uint32_t index = segments == Segments::Dithered ? random() % 2 : random() % 255;
        if (type == 1) {
            row.push_back(raw ? 255 : static_cast<std::uint8_t>(index));
            row.push_back(static_cast<std::uint8_t>(n - 1));
        } else {
            row.push_back(static_cast<std::uint8_t>((raw ? 7 : index % 7) * 32 + n - 1));
        }
        if (raw)
            for (std::uint32_t k = 0; k < n; ++k) row.push_back(static_cast<std::uint8_t>(random()));
        x += n;
    }
    return row;
}

void Put(Bytes& out, std::size_t at, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// A sound record of the shape: each row's segments at an offset of its own (type 1: rising,
// with every fifth row sharing the one before it; type 3: the row's first block entry), or
// one after the other (type 2).
Bytes Data(const Shape& shape, std::mt19937& random) {
    const std::uint32_t blocks = shape.type == 1 ? 1 : (shape.width + 31) / 32;
    const std::size_t entry = shape.type == 1 ? 4 : 2;
    Bytes data(entry * blocks * shape.height + (shape.type == 1 ? 0 : 2));
    for (std::uint32_t y = 0; y < shape.height; ++y) {
        if (shape.type == 1 && y > 0 && y % 5 == 0) {  // the row before's offset
            std::copy_n(data.begin() + 4 * (y - 1), 4, data.begin() + 4 * y);
            continue;
        }
        const std::size_t at = data.size();
        if (shape.type == 1) Put(data, 4 * y, static_cast<std::uint32_t>(at), 4);
        if (shape.type == 3 || (shape.type == 2 && y == 0))
            for (std::uint32_t b = 0; b < blocks; ++b) Put(data, 2 * (y * blocks + b), static_cast<std::uint32_t>(at), 2);
        const Bytes row = Row(shape.type, shape.width, shape.segments, random);
        data.insert(data.end(), row.begin(), row.end());
    }
    return data;
}

Bytes RecordOf(const Shape& shape, const Bytes& data) {
    return FrameRecord(RecordHead(shape.type, shape.width + 4, shape.height + 3, shape.width, shape.height, 2, 1),
                       data);
}

const Shape kShapes[] = {
    {"type 1, creature rows", 1, 450, 9, Segments::Mixed},
    {"type 1, short runs", 1, 97, 11, Segments::Runs},
    {"type 1, raw rows", 1, 300, 6, Segments::Raw},
    {"type 1, raw segments of 256", 1, 700, 5, Segments::Long},
    {"type 1, one pixel", 1, 1, 7, Segments::Mixed},
    {"type 1, dithered", 1, 450, 12, Segments::Dithered},
    {"type 1, dithered and narrow", 1, 19, 12, Segments::Dithered},
    {"type 2, 32 wide", 2, 32, 9, Segments::Mixed},
    {"type 2, 21 wide", 2, 21, 21, Segments::Runs},
    {"type 2, raw", 2, 64, 6, Segments::Raw},
    {"type 3, map object", 3, 96, 13, Segments::Mixed},
    {"type 3, dithered", 3, 96, 13, Segments::Dithered},
    {"type 3, short runs", 3, 64, 10, Segments::Runs},
    {"type 3, whole raw blocks", 3, 128, 7, Segments::Long},
    {"type 3, narrower than a block", 3, 20, 5, Segments::Mixed},
    {"type 3, one row", 3, 96, 1, Segments::Raw},
};

TEST(FrameDecoderWalks, SoundRecordsOfEveryShapeAreReadAlike) {
    std::mt19937 random(32);
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        for (int copy = 0; copy < 4; ++copy) {
            const Bytes record = RecordOf(shape, Data(shape, random));
            EXPECT_EQ(ReadEveryWay(record), "");
        }
    }
}

// Every length of the data, so that each row in turn meets the end of the data: in its fast
// steps, in a raw segment, at a segment's code.
TEST(FrameDecoderWalks, DataCutAnywhereIsRefusedAlike) {
    std::mt19937 random(3);
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const Bytes data = Data(shape, random);
        std::size_t refused = 0;
        for (std::size_t size = 0; size <= data.size(); ++size) {
            SCOPED_TRACE(size);
            if (!ReadEveryWay(RecordOf(shape, Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size))))
                     .empty())
                ++refused;
        }
        EXPECT_GT(refused, 0u);
    }
}

// Bytes of the offset table and of the rows changed one at a time: segments that cover more
// than their row, offsets outside the data, rows that share or fall back, a second row of a
// pair that is damaged while the first is sound, and the other way round.
TEST(FrameDecoderWalks, DamagedBytesAreRefusedAlike) {
    std::mt19937 random(7);
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const Bytes data = Data(shape, random);
        for (std::size_t at = 0; at < data.size(); ++at) {
            for (std::uint8_t value : {std::uint8_t{0}, std::uint8_t{31}, std::uint8_t{0xE0}, std::uint8_t{0xFF},
                                       static_cast<std::uint8_t>(data[at] + 1), static_cast<std::uint8_t>(random())}) {
                Bytes damaged = data;
                damaged[at] = value;
                SCOPED_TRACE(std::to_string(at) + " = " + std::to_string(value));
                ReadEveryWay(RecordOf(shape, damaged));
            }
        }
    }
}

// Rows in any order, sharing data, and rows whose offsets fall before a rise: the check-only
// walk leaves the rising rows for the plain one at the first that does not rise.
TEST(FrameDecoderWalks, Type1OffsetsThatDoNotRiseAreReadAlike) {
    const Bytes rowA = {0, 3, 255, 1, 9, 8};     // 4 of 0, then 2 raw: 6 pixels
    const Bytes rowB = {255, 5, 1, 2, 3, 4, 5, 6};  // 6 raw
    const Bytes tooLong = {0, 6};                   // 7 of 0
    struct Case {
        const char* name;
        std::vector<std::uint32_t> offsets;  // into rowA at 0, rowB at 6, tooLong at 14
        std::string refusal;
    };
    const Case cases[] = {
        {"rising", {0, 6}, ""},
        {"falling", {6, 0, 6}, ""},
        {"shared then rising", {0, 0, 6}, ""},
        {"a bad row after a fall", {6, 0, 14}, "Row 3 of 3: the segment at data byte 14 covers 7 pixels from column 0, past the row's width of 6"},
        {"a bad second row of a pair", {0, 14}, "Row 2 of 2: the segment at data byte 14 covers 7 pixels from column 0, past the row's width of 6"},
        {"a bad first row of a pair", {14, 15}, "Row 1 of 2: the segment at data byte 14 covers 7 pixels from column 0, past the row's width of 6"},
        {"an offset past the data after a bad row", {14, 99}, "Row 1 of 2: the segment at data byte 14 covers 7 pixels from column 0, past the row's width of 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t table = static_cast<std::uint32_t>(4 * c.offsets.size());
        Bytes data;
        for (std::uint32_t o : c.offsets)
            for (int k = 0; k < 4; ++k) data.push_back(static_cast<std::uint8_t>((o + table) >> (8 * k)));
        for (const Bytes* part : {&rowA, &rowB, &tooLong}) data.insert(data.end(), part->begin(), part->end());
        const Bytes record = FrameRecord(RecordHead(1, 6, static_cast<std::uint32_t>(c.offsets.size()), 6,
                                                    static_cast<std::uint32_t>(c.offsets.size())),
                                         data);
        std::string expected = c.refusal;
        if (!expected.empty()) {
            // The data bytes count from the table's start.
            const std::string from = "data byte 14", to = "data byte " + std::to_string(14 + table);
            expected.replace(expected.find(from), from.size(), to);
        }
        EXPECT_EQ(ReadEveryWay(record), expected);
    }
}

// A run of 8 or more is found wherever it lies: in the steps of a row far from the end of the
// data, of the second row of a pair, or in a row near the end; raw segments (code 255) and runs
// of 0 to 7 are none.
TEST(FrameDecoderWalks, RunsOfAnyIndexAreFoundInEveryRow) {
    struct Case {
        std::uint8_t code;
        bool found;
    };
    const Case cases[] = {{0, false}, {7, false}, {8, true}, {200, true}, {254, true}};
    for (const Case& c : cases) {
        for (std::uint32_t row = 0; row < 3; ++row) {
            SCOPED_TRACE(std::to_string(c.code) + " in row " + std::to_string(row + 1));
            // Three rows of 300 pixels: raw segments of 150 pixels and, in `row`, a run of 4.
            Bytes data = {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            for (std::uint32_t y = 0; y < 3; ++y) {
                Put(data, 4 * y, static_cast<std::uint32_t>(data.size()), 4);
                const std::uint32_t rawPixels = y == row ? 146 : 150;
                data.insert(data.end(), {255, static_cast<std::uint8_t>(rawPixels - 1)});
                data.insert(data.end(), rawPixels, 9);
                if (y == row) data.insert(data.end(), {c.code, 3});
                data.insert(data.end(), {255, 149});
                data.insert(data.end(), 150, 10);
            }
            const Bytes record = FrameRecord(RecordHead(1, 300, 3, 300, 3), data);
            ASSERT_EQ(ReadEveryWay(record), "");
            EXPECT_EQ(HasRunsOfAnyIndex(record), c.found);
        }
    }
}

// Where the pixels other than 0 lie when segments hold 0 too: raw segments of 0 or ending in
// 0, runs of 0 after pixels, in type 1 and in the block types.
TEST(FrameDecoderWalks, StoredPixelsSkipTheZerosOfEverySegment) {
    const Bytes type1Rows[] = {
        {255, 3, 0, 0, 0, 0, 255, 1, 0, 0},  // raw of 0 only
        {255, 3, 5, 6, 0, 0, 0, 1},           // raw ending in 0, then a run of 0
        {0, 1, 255, 3, 0, 9, 0, 0},           // a run of 0, raw with one pixel
        {3, 5},                               // a run of 3
    };
    for (const Bytes& row : type1Rows) {
        SCOPED_TRACE(::testing::PrintToString(row));
        Bytes data = {8, 0, 0, 0, 8, 0, 0, 0};  // two rows sharing the data
        data.insert(data.end(), row.begin(), row.end());
        EXPECT_EQ(ReadEveryWay(FrameRecord(RecordHead(1, 6, 2, 6, 2), data)), "");
    }
    // The same rows in the block types: kind 7 raw, kinds 0 to 6 runs.
    const Bytes blockRows[] = {
        {7 * 32 + 3, 0, 0, 0, 0, 7 * 32 + 1, 0, 0},
        {7 * 32 + 3, 5, 6, 0, 0, 1},
        {1, 7 * 32 + 3, 0, 6, 0, 0},
        {3 * 32 + 5},
    };
    for (const Bytes& row : blockRows) {
        SCOPED_TRACE(::testing::PrintToString(row));
        Bytes data = {2, 0};
        data.insert(data.end(), row.begin(), row.end());
        EXPECT_EQ(ReadEveryWay(FrameRecord(RecordHead(3, 6, 1, 6, 1), data)), "");
        EXPECT_EQ(ReadEveryWay(FrameRecord(RecordHead(2, 6, 1, 6, 1), data)), "");
    }
}

// Onto canvases that hold the stored area whole (written without clipping) and that cut it on
// each side: the same picture as decoding and placing.
TEST(FrameDecoderWalks, CanvasesHoldingOrCuttingTheStoredAreaAreAsPlaced) {
    std::mt19937 random(11);
    struct Place {
        std::int32_t left, top;
        std::uint32_t extraWidth, extraHeight;  // the canvas beyond the stored area's size
    };
    const Place places[] = {{0, 0, 0, 0}, {3, 2, 5, 4}, {-2, 0, 0, 0}, {0, -3, 0, 0}, {4, 1, 1, 0}, {1, 5, 2, 2}};
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const Bytes data = Data(shape, random);
        for (const Place& p : places) {
            const std::uint32_t w = shape.width + p.extraWidth, h = shape.height + p.extraHeight;
            const Bytes record =
                FrameRecord(RecordHead(shape.type, w, h, shape.width, shape.height, p.left, p.top), data);
            DecodedFrame frame = DecodeFrameRecord(record);
            SCOPED_TRACE(std::to_string(p.left) + ", " + std::to_string(p.top));
            EXPECT_EQ(DecodeOntoCanvas(record, w, h), CanvasOf(frame));
        }
    }
}

}  // namespace
}  // namespace spriteloom::encoders
