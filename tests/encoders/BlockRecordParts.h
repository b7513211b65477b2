#pragma once

// Reading the parts of a type-2/3 record back in tests (the table entries and each block's
// bytes as the table delimits them), and the frames and byte strings of block-coding cases.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "encoders/FrameRecordHead.h"
#include "imaging/IndexedImage.h"
#include "support/BmpBuilder.h"

namespace spriteloom::encoders::testing {

using Bytes = std::vector<std::uint8_t>;

inline FrameRecordHead HeadOf(const Bytes& record) {
    EXPECT_GE(record.size(), FrameRecordHeadSize);
    return ReadHead(record.data());
}

// The 16-bit entries of the offset table, taking entry 0 as the table's length.
inline std::vector<std::uint16_t> TableOf(const Bytes& record) {
    std::vector<std::uint16_t> table;
    if (record.size() < FrameRecordHeadSize + 2) return table;
    auto at = [&](std::size_t i) {
        const std::size_t p = FrameRecordHeadSize + 2 * i;
        return static_cast<std::uint16_t>(record[p] | record[p + 1] << 8);
    };
    const std::size_t entries = at(0) / 2;
    for (std::size_t i = 0; i < entries && FrameRecordHeadSize + 2 * i + 1 < record.size(); ++i) {
        table.push_back(at(i));
    }
    return table;
}

// The bytes of each block, from entry i to entry i + 1.
inline std::vector<Bytes> BlocksOf(const Bytes& record) {
    const std::vector<std::uint16_t> table = TableOf(record);
    std::vector<Bytes> blocks;
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        const std::size_t from = FrameRecordHeadSize + table[i];
        const std::size_t to = FrameRecordHeadSize + table[i + 1];
        if (from > to || to > record.size()) {
            ADD_FAILURE() << "block " << i << " lies outside the record";
            break;
        }
        blocks.emplace_back(record.begin() + static_cast<std::ptrdiff_t>(from),
                            record.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return blocks;
}

// Cases of block coding.
struct BlockCase {
    const char* name;
    Bytes start;     // the block's first pixels; the rest of its 32 are index 0
    Bytes expected;  // the block's coding
};

// A 64 x 1 frame: the case's block, then a block of 32 pixels of index 200 so that the row is
// never wholly transparent.
inline imaging::IndexedImage BlockFrame(const Bytes& start) {
    imaging::IndexedImage image = spriteloom::testing::MakeImage(64, 1);
    for (std::size_t x = 0; x < start.size(); ++x) image.at(static_cast<int>(x), 0) = start[x];
    for (int x = 32; x < 64; ++x) image.at(x, 0) = 200;
    return image;
}

inline Bytes Raw(std::uint8_t code, std::size_t n, std::uint8_t value) {
    Bytes b(n + 1, value);
    b[0] = code;
    return b;
}

inline Bytes Repeat(const Bytes& part, int times) {
    Bytes b;
    for (int i = 0; i < times; ++i) b.insert(b.end(), part.begin(), part.end());
    return b;
}

inline Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace spriteloom::encoders::testing
