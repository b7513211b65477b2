#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/IndexedImage.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

// The DEF file: a 784-byte header, one group block per frame group, then the frame records in
// list order across all groups. Every number is a little-endian 32-bit word; nothing is aligned
// and nothing lies between the parts.
inline constexpr std::size_t DefHeaderSize = 784;
inline constexpr std::size_t FrameNameSize = 13;
inline constexpr std::size_t GroupBlockHeadSize = 16;
// Each frame takes a 13-byte name and a 4-byte offset in its group's block.
inline constexpr std::size_t GroupBlockBytesPerFrame = FrameNameSize + 4;
// The offsets are 32 bits wide, so no DEF may pass this size.
inline constexpr std::uint64_t MaxDefSize = std::uint64_t{1} << 32;

using DefPalette = std::array<std::uint8_t, 768>;  // 256 entries of red, green, blue
using FrameName = std::array<std::uint8_t, FrameNameSize>;

// A frame name as text: its bytes up to the first zero (all 13 when there is none).
std::string FrameNameText(const FrameName& name);

struct DefHeader {
    std::uint32_t defType = 0;
    std::uint32_t defWidth = 0;
    std::uint32_t defHeight = 0;
    std::uint32_t groupCount = 0;
    DefPalette palette{};
};

// A BMP palette (blue, green, red, reserved) in DEF order (red, green, blue); nothing else changes.
DefPalette DefPaletteFromBmp(const imaging::BmpPalette& bmp);
// The other way: a DEF palette in BMP order, the reserved bytes 0.
imaging::BmpPalette BmpPaletteFromDef(const DefPalette& def);

void AppendDefHeader(std::vector<std::uint8_t>& out, const DefHeader& header);

struct GroupBlock {
    std::uint32_t id = 0;
    std::vector<FrameName> names;  // one per frame of the group, in list order
};

// Where everything goes: `firstRecord` = 784 + 16 G + 17 F, then one offset per frame (in list
// order across all groups) and the size of the whole file.
struct DefLayout {
    std::uint64_t firstRecord = 0;
    std::vector<std::uint32_t> offsets;
    std::uint64_t fileSize = 0;
};

// Where the first record goes: 784 + 16 G + 17 F, known before any frame is encoded.
constexpr std::uint64_t FirstRecordOffset(std::size_t groupCount, std::size_t frameCount) {
    return DefHeaderSize + GroupBlockHeadSize * std::uint64_t{groupCount} +
           GroupBlockBytesPerFrame * std::uint64_t{frameCount};
}

// Whether a record of `size` bytes may start at `offset`: its offset must fit 32 bits and the
// file may end at 4 GiB at most.
constexpr bool RecordFits(std::uint64_t offset, std::uint64_t size) {
    return offset < MaxDefSize && size <= MaxDefSize - offset;
}

// "The DEF file would be larger than 4 GiB, ...", about `concerned` (the project, or the DEF).
ToolError DefTooLarge(const std::string& concerned = {});

// Raises DefTooLarge() when the file would pass 4 GiB (the offsets could not address it).
DefLayout LayoutDef(std::size_t groupCount, const std::vector<std::uint64_t>& recordSizes);

// The group blocks, in order: id, frame count, two zero words, the group's names, then its
// offsets taken in turn from `layout.offsets`.
std::vector<std::uint8_t> GroupBlockBytes(const std::vector<GroupBlock>& groups, const DefLayout& layout);

}  // namespace spriteloom::compiler
