#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace spriteloom::testing {

// An archive of the game (.lod) made in the test: the head, the directory of the entries in
// order, then their bytes in order. A packed entry is stored as zlib packs it (support/ZlibPack,
// given in `packedBytes`); each field of a record can be set by hand to make a damaged one.
struct LodBuilderEntry {
    std::string name;
    std::vector<std::uint8_t> bytes;  // unpacked
    std::vector<std::uint8_t> packedBytes;  // what the archive stores when not empty
    // Set by hand: written in place of the true values when they are not -1.
    long long offset = -1;
    long long size = -1;
    long long packedSize = -1;
};

std::vector<std::uint8_t> LodArchiveBytes(const std::vector<LodBuilderEntry>& entries, std::uint32_t kind = 200);

// 768 bytes of a test palette: entry i is (i, 255 - i, i * 7 mod 256), so every entry differs.
std::vector<std::uint8_t> TestGamePalette();

}  // namespace spriteloom::testing
