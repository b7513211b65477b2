// Type-1 rows coded with runs of any index: the bytes of rows of known shapes, and for rows of
// every shape a coding that decodes to the row as the game's engine reads it and is never longer
// than the tool's own.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encoders/CompactRuns.h"
#include "encoders/ConverFileBMPtoPCX1.h"

namespace spriteloom::encoders {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The row in a buffer of the room the coder is promised, no more.
Bytes Compact(const Bytes& row) {
    Bytes out(MaxType1RowBytes(row.size()));
    const std::size_t n = CodeType1RowCompact(row, out.data());
    EXPECT_LE(n, out.size());
    out.resize(n);
    return out;
}

Bytes Tool(const Bytes& row) {
    Bytes out(MaxType1RowBytes(row.size()));
    out.resize(CodeType1Row(row, out.data()));
    return out;
}

// The row as the engine reads the segments: a code of 255 is raw, any other a run of that index.
Bytes EngineReads(const Bytes& coded, std::size_t width) {
    Bytes row;
    for (std::size_t at = 0; row.size() < width;) {
        EXPECT_LT(at + 1, coded.size());
        if (at + 1 >= coded.size()) break;
        const std::uint8_t code = coded[at];
        const std::size_t n = std::size_t{coded[at + 1]} + 1;
        if (code == 255) {
            row.insert(row.end(), coded.begin() + static_cast<std::ptrdiff_t>(at + 2),
                       coded.begin() + static_cast<std::ptrdiff_t>(at + 2 + n));
            at += 2 + n;
        } else {
            row.insert(row.end(), n, code);
            at += 2;
        }
        EXPECT_LE(at, coded.size());
    }
    return row;
}

Bytes Repeat(std::size_t n, std::uint8_t index) { return Bytes(n, index); }
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CompactRuns, RowsOfKnownShapes) {
    const struct {
        const char* what;
        Bytes row;
        Bytes expected;
    } cases[] = {
        {"a stretch of one colour is one run", Repeat(10, 9), {9, 9}},
        {"past 255 pixels a run goes on in a second", Repeat(300, 200), {200, 254, 200, 44}},
        {"index 255 cannot be a run", Repeat(3, 255), {255, 2, 255, 255, 255}},
        {"a short stretch stays inside the raw segment around it",
         Bytes{9, 10} + Repeat(3, 11) + Bytes{12, 13}, {255, 6, 9, 10, 11, 11, 11, 12, 13}},
        {"a long stretch is cut out of it", Bytes{9, 10} + Repeat(6, 11) + Bytes{12, 13},
         {255, 1, 9, 10, 11, 5, 255, 1, 12, 13}},
        {"low indices as the tool codes them", Repeat(4, 0) + Repeat(2, 4), {0, 3, 4, 1}},
        {"a low index inside colours goes raw where shorter", Bytes{9, 0, 10}, {255, 2, 9, 0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Compact(c.row), c.expected);
    }
    // A raw segment past 255 pixels is cut.
    Bytes wide;
    for (int i = 0; i < 300; ++i) wide.push_back(static_cast<std::uint8_t>(8 + i % 2));
    const Bytes coded = Compact(wide);
    ASSERT_EQ(coded.size(), 2 + 255 + 2 + 45u);
    EXPECT_EQ(Bytes(coded.begin(), coded.begin() + 2), (Bytes{255, 254}));
    EXPECT_EQ(Bytes(coded.begin() + 257, coded.begin() + 259), (Bytes{255, 44}));
}

TEST(CompactRuns, EveryRowDecodesAsItsPixelsAndIsNeverLongerThanTheToolsCoding) {
    std::mt19937 random(7);
    // Rows of stretches of random lengths (short ones often) over few or many indices, low
    // indices among them, widths up to past two segments.
    for (int n = 0; n < 3000; ++n) {
        const int width = 1 + static_cast<int>(random() % 700);
        const int indices = 1 + static_cast<int>(random() % 256);
        const int stretch = 1 + static_cast<int>(random() % 12);
        Bytes row;
        while (static_cast<int>(row.size()) < width) {
            const auto index = static_cast<std::uint8_t>(random() % static_cast<unsigned>(indices) +
                                                         (random() % 4 == 0 ? 0 : 256 - indices));
            const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(stretch * (random() % 3 ? 1 : 40)));
            row.insert(row.end(), static_cast<std::size_t>(std::min(length, width - static_cast<int>(row.size()))), index);
        }
        const Bytes coded = Compact(row);
        ASSERT_EQ(EngineReads(coded, row.size()), row) << "row " << n;
        ASSERT_LE(coded.size(), Tool(row).size()) << "row " << n;
    }
}

}  // namespace
}  // namespace spriteloom::encoders
