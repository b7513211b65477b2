// The type-3 block coder (segment starts found with vector compares) against the byte loop: the
// same bytes for blocks of every shape and for the fuzz corpus's inputs read as blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "encoders/BlockRecord.h"
#include "encoders/ConverFileBMPtoPCX3.h"

namespace spriteloom::encoders {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The block in a buffer of its own 32 bytes and the room the coder is promised, no more, so that
// the sanitizer build sees a read or write past either.
Bytes Code(const Bytes& block, bool reference) {
    const Bytes input(block);
    Bytes out(MaxBlockBytes);
    const std::size_t n = reference ? CodeBlockType3ByteByByte(input.data(), out.data()) : CodeBlockType3(input.data(), out.data());
    EXPECT_LE(n, out.size());
    out.resize(n);
    return out;
}

void ExpectSameAsReference(const Bytes& block, const std::string& what) {
    ASSERT_EQ(block.size(), static_cast<std::size_t>(BlockPixels));
    ASSERT_EQ(Code(block, false), Code(block, true)) << what;
}

TEST(Type3BlockCoder, ReferenceCodesAsTheFormatSays) {
    // A run of three 2s, a raw segment of 8, 9 and 200, then 26 pixels of index 6.
    Bytes block{2, 2, 2, 8, 9, 200};
    block.insert(block.end(), 26, 6);
    const Bytes expected{2 * 32 + 2, 0xE0 + 2, 8, 9, 200, 6 * 32 + 25};
    EXPECT_EQ(Code(block, true), expected);
}

TEST(Type3BlockCoder, SameBytesAsTheByteLoopForBlocksOfEveryShape) {
    struct Shape {
        const char* name;
        int lowPercent;  // how often a piece is of one index from 0 to 6
        int maxPiece;    // pieces of 1 to maxPiece pixels
    };
    const Shape shapes[] = {
        {"single pixels", 50, 1},  // every pixel its own segment: the most bytes
        {"mostly raw, single runs", 15, 3},
        {"short pieces", 50, 5},
        {"long pieces", 50, 32},
        {"mostly runs", 85, 12},
    };
    std::mt19937 rng(321);
    for (const Shape& shape : shapes) {
        for (int trial = 0; trial < 3000; ++trial) {
            Bytes block;
            while (block.size() < static_cast<std::size_t>(BlockPixels)) {
                const std::size_t piece = 1 + rng() % static_cast<unsigned>(shape.maxPiece);
                const bool low = static_cast<int>(rng() % 100) < shape.lowPercent;
                const auto value = static_cast<std::uint8_t>(rng() % 7);
                for (std::size_t i = 0; i < piece && block.size() < static_cast<std::size_t>(BlockPixels); ++i)
                    block.push_back(low ? value : static_cast<std::uint8_t>(7 + rng() % 249));
            }
            ExpectSameAsReference(block, shape.name);
        }
    }
    // Blocks of one value, and two values split at every place: the classes meet at 6 and 7.
    const std::uint8_t values[] = {0, 1, 5, 6, 7, 8, 127, 254, 255};
    for (std::uint8_t a : values) {
        for (std::uint8_t b : values) {
            for (int at = 0; at <= BlockPixels; ++at) {
                Bytes block(BlockPixels, a);
                std::fill(block.begin() + at, block.end(), b);
                ExpectSameAsReference(block, "values " + std::to_string(a) + " then " + std::to_string(b) + " from " +
                                                 std::to_string(at));
                Bytes one(BlockPixels, a);
                if (at < BlockPixels) one[static_cast<std::size_t>(at)] = b;
                ExpectSameAsReference(one, "value " + std::to_string(b) + " at " + std::to_string(at) + " among " +
                                               std::to_string(a));
            }
        }
    }
}

TEST(Type3BlockCoder, SameBytesAsTheByteLoopOverTheFuzzCorpus) {
    const std::filesystem::path corpus = std::filesystem::path(SPRITELOOM_SOURCE_DIR) / "fuzz" / "corpus";
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    std::size_t blocks = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t at = 0; at + BlockPixels <= bytes.size(); at += 7, ++blocks)
            ExpectSameAsReference(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(at + BlockPixels)),
                                  entry.path().string());
    }
    EXPECT_GT(blocks, 0u);
}

}  // namespace
}  // namespace spriteloom::encoders
