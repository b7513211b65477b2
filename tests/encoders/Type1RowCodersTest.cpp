// The vector row coders of encoding type 1 against the plain byte loop: the same bytes for rows
// of every shape, and for the fuzz corpus's inputs read as rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "encoders/ConverFileBMPtoPCX1.h"

namespace spriteloom::encoders {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr RowCoder kCoders[] = {RowCoder::Plain, RowCoder::Sse2, RowCoder::Avx2};

const char* Name(RowCoder coder) {
    switch (coder) {
    case RowCoder::Plain: return "plain";
    case RowCoder::Sse2: return "SSE2";
    case RowCoder::Avx2: return "AVX2";
    default: return "bytes";
    }
}

// The row in a buffer of its own length and the room the coder is promised, no more, so that the
// sanitizer build sees a read or write past either.
Bytes Code(RowCoder coder, const Bytes& row, bool reference) {
    const Bytes input(row);
    Bytes out(MaxType1RowBytes(input.size()));
    const std::size_t n = reference ? CodeType1RowByteByByte(input, out.data()) : CodeType1RowWith(coder, input, out.data());
    EXPECT_LE(n, out.size());
    out.resize(n);
    return out;
}

// Every available coder, and CodeType1Row itself, gives the reference's bytes for `row`.
void ExpectSameAsReference(const Bytes& row, const std::string& what) {
    const Bytes expected = Code(RowCoder::Bytes, row, true);
    for (RowCoder coder : kCoders) {
        if (!RowCoderAvailable(coder)) continue;
        ASSERT_EQ(Code(coder, row, false), expected) << what << ", " << Name(coder) << ", " << row.size() << " pixels";
    }
    Bytes out(MaxType1RowBytes(row.size()));
    out.resize(CodeType1Row(row, out.data()));
    ASSERT_EQ(out, expected) << what << ", the coder chosen, " << row.size() << " pixels";
}

TEST(Type1RowCoders, ReferenceCodesAsTheFormatSays) {
    // 3 run-coded, then a raw stretch of 9 and 200, then 300 transparent pixels (254 + 46).
    Bytes row{3, 3, 9, 200};
    row.insert(row.end(), 300, 0);
    const Bytes expected{3, 1, 255, 1, 9, 200, 0, 253, 0, 45};
    EXPECT_EQ(Code(RowCoder::Bytes, row, true), expected);
}

// Rows drawn from pieces whose lengths fall on and around the limits of the format (254, 255),
// the vector steps (16, 32, 64) and the blocks of masks (1024).
TEST(Type1RowCoders, SameBytesAsTheByteLoopForRowsOfEveryShape) {
    std::mt19937 rng(12345);
    const std::size_t lengths[] = {1, 2, 3, 15, 16, 17, 31, 32, 33, 63, 64, 65, 253, 254, 255, 256, 509, 510, 511, 1023, 1024, 1025};
    struct Shape {
        const char* name;
        int lowPercent;   // how often a piece is low indices (0 to 7)
        int maxPiece;     // pieces of 1 to maxPiece pixels, or the lengths above when 0
        bool lowsMixed;   // a low piece of several low indices, not one
    };
    const Shape shapes[] = {
        {"single pixels", 50, 1, false},          // every pixel its own segment: the most bytes
        {"short pieces", 50, 6, false},
        {"shaded: low indices mixed in", 30, 4, true},
        {"pieces on the limits", 50, 0, false},
        {"mostly transparent", 90, 0, false},
        {"mostly raw", 10, 0, false},
        {"anything", 50, 40, true},
    };
    for (const Shape& shape : shapes) {
        for (int trial = 0; trial < 60; ++trial) {
            const std::size_t width = trial < 40 ? static_cast<std::size_t>(trial) * 17 + 1 : 1000 + rng() % 4000;
            Bytes row;
            while (row.size() < width) {
                const std::size_t piece = shape.maxPiece ? 1 + rng() % static_cast<unsigned>(shape.maxPiece)
                                                         : lengths[rng() % std::size(lengths)];
                const bool low = static_cast<int>(rng() % 100) < shape.lowPercent;
                const auto value = static_cast<std::uint8_t>(low ? rng() % 8 : 8 + rng() % 248);
                for (std::size_t i = 0; i < piece && row.size() < width; ++i) {
                    if (low)
                        row.push_back(shape.lowsMixed ? static_cast<std::uint8_t>(rng() % 8) : value);
                    else
                        row.push_back(static_cast<std::uint8_t>(8 + rng() % 248));
                }
            }
            ExpectSameAsReference(row, shape.name);
        }
    }
    // Whole rows of one kind, of every length up to a few steps and around the block.
    for (std::size_t n = 0; n <= 300; ++n) {
        ExpectSameAsReference(Bytes(n, 0), "transparent");
        ExpectSameAsReference(Bytes(n, 7), "index 7");
        ExpectSameAsReference(Bytes(n, 8), "index 8");
        ExpectSameAsReference(Bytes(n, 255), "index 255");
    }
    for (std::size_t n : {1023u, 1024u, 1025u, 2048u, 2049u, 4000u}) {
        ExpectSameAsReference(Bytes(n, 0), "transparent");
        ExpectSameAsReference(Bytes(n, 200), "raw");
    }
}

// Stretches where every pixel is a segment of its own (shading dithered every other pixel), which
// the coders may take eight at a time: placed at every offset across a mask word, of lengths
// around 8 and 64, ending at the row's end or before a run or a raw stretch.
TEST(Type1RowCoders, SameBytesAsTheByteLoopForDitheredStretches) {
    struct Dither {
        const char* name;
        std::uint8_t (*pixel)(std::size_t i);
    };
    const Dither dithers[] = {
        {"low and raw in turn", [](std::size_t i) -> std::uint8_t { return i % 2 ? 200 : static_cast<std::uint8_t>(1 + i % 7); }},
        {"raw and low in turn", [](std::size_t i) -> std::uint8_t { return i % 2 ? 7 : static_cast<std::uint8_t>(8 + i % 200); }},
        {"two low indices in turn", [](std::size_t i) -> std::uint8_t { return i % 2 ? 0 : 5; }},
        {"low, low, raw", [](std::size_t i) -> std::uint8_t { return i % 3 == 2 ? 8 : static_cast<std::uint8_t>(i % 3 + 2); }},
        {"values 0 to 15 in order", [](std::size_t i) -> std::uint8_t { return static_cast<std::uint8_t>(i % 16); }},
    };
    const Bytes before[] = {{}, {200, 201}, {0, 0, 0}, {3}};
    const Bytes after[] = {{}, {9}, {200, 201, 202, 203, 204, 205, 206, 207, 208}, Bytes(40, 0), {4, 4}};
    for (const Dither& dither : dithers) {
        for (std::size_t offset = 0; offset < 70; ++offset) {
            for (std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 55u, 56u, 57u, 63u, 64u, 65u, 72u, 73u, 130u}) {
                for (const Bytes& head : before) {
                    for (const Bytes& tail : after) {
                        Bytes row(offset, 100);
                        row.insert(row.end(), head.begin(), head.end());
                        for (std::size_t i = 0; i < length; ++i) row.push_back(dither.pixel(i));
                        row.insert(row.end(), tail.begin(), tail.end());
                        ExpectSameAsReference(row, dither.name);
                    }
                }
            }
        }
    }
}

// The values that sit on either side of the coder's classes: 7 and 8, 0 and 255.
TEST(Type1RowCoders, SameBytesAsTheByteLoopForEveryPairOfBoundaryValues) {
    const std::uint8_t values[] = {0, 1, 7, 8, 9, 127, 128, 247, 248, 255};
    for (std::uint8_t a : values) {
        for (std::uint8_t b : values) {
            for (std::size_t at : {0u, 1u, 15u, 16u, 31u, 32u, 63u, 64u, 100u}) {
                Bytes row(130, a);
                row[at] = b;
                row[at + 1] = b;
                ExpectSameAsReference(row, "pair " + std::to_string(a) + "," + std::to_string(b));
            }
        }
    }
}

// Every input of the fuzz corpus, cut into rows of several widths.
TEST(Type1RowCoders, SameBytesAsTheByteLoopOverTheFuzzCorpus) {
    const std::filesystem::path corpus = std::filesystem::path(SPRITELOOM_SOURCE_DIR) / "fuzz" / "corpus";
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ++files;
        for (std::size_t width : {std::size_t{1}, std::size_t{7}, std::size_t{33}, std::size_t{450}, bytes.size()}) {
            for (std::size_t at = 0; at < bytes.size() && width > 0; at += width) {
                const std::size_t n = std::min(width, bytes.size() - at);
                ExpectSameAsReference(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                            bytes.begin() + static_cast<std::ptrdiff_t>(at + n)),
                                      entry.path().string());
            }
        }
    }
    EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace spriteloom::encoders
