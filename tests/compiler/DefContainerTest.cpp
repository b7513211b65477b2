/*
 * Checks the fixed parts of a DEF byte by byte: the header with its palette, the group blocks, and
 * the record offsets computed before a record is written. Expected values are worked out by hand
 * from the layout: 784 bytes of header, 16 bytes for each group, and 17 for each frame, a 13-byte
 * name and a 4-byte offset. LayoutDef turns group count and record sizes into absolute offsets,
 * which GroupBlockBytes then writes behind the names. Sizes that would carry the file past 4 GiB
 * must throw.
 */
#include "compiler/DefContainer.h"

#include <gtest/gtest.h>

#include "model/ToolError.h"

namespace spriteloom::compiler {
namespace {

// Reads a little-endian word. The top byte is made unsigned before its shift, since 0x80 or more
// shifted by 24 does not fit in an int. The caller must leave four bytes from `at`.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(DefContainer, PaletteIsTurnedFromBmpOrderToRgb) {
    imaging::BmpPalette bmp{};
    bmp[0] = 1, bmp[1] = 2, bmp[2] = 3, bmp[3] = 4;  // blue, green, red, reserved
    // The last entry, 255, starts at 4 * 255 = 1020 in the BMP palette and fills the last three
    // bytes of the DEF's, where the reserved byte is dropped.
    bmp[1020] = 10, bmp[1021] = 20, bmp[1022] = 30, bmp[1023] = 40;
    DefPalette def = DefPaletteFromBmp(bmp);
    EXPECT_EQ((std::vector<std::uint8_t>(def.begin(), def.begin() + 3)), (std::vector<std::uint8_t>{3, 2, 1}));
    EXPECT_EQ((std::vector<std::uint8_t>(def.end() - 3, def.end())), (std::vector<std::uint8_t>{30, 20, 10}));
}

TEST(DefContainer, HeaderIsFourWordsAndThePalette) {
    DefHeader header;
    header.defType = 0x47;
    header.defWidth = 450;
    header.defHeight = 400;
    header.groupCount = 3;
    for (std::size_t i = 0; i < header.palette.size(); ++i) header.palette[i] = static_cast<std::uint8_t>(i * 5);
    std::vector<std::uint8_t> out;
    AppendDefHeader(out, header);
    ASSERT_EQ(out.size(), DefHeaderSize);
    EXPECT_EQ(U32(out, 0), 0x47u);
    EXPECT_EQ(U32(out, 4), 450u);
    EXPECT_EQ(U32(out, 8), 400u);
    EXPECT_EQ(U32(out, 12), 3u);
    EXPECT_TRUE(std::equal(header.palette.begin(), header.palette.end(), out.begin() + 16));
}

TEST(DefContainer, OffsetsFollowFromTheCountsAndTheRecordSizes) {
    struct Case {
        std::size_t groups;
        std::vector<std::uint64_t> sizes;
        std::uint64_t first;
    };
    // The first record follows the header and the blocks: 784 + 16 + 17 = 817, 784 + 2 * 16 + 5 *
    // 17 = 901, and 784 + 16 + 3 * 17 = 851.
    const Case cases[] = {
        {1, {100}, 817},                     // one group of one frame
        {2, {40, 50, 60, 70, 80}, 901},      // groups of 3 and 2
        {1, {1056, 1056, 1056}, 851},        // three frames, one group
    };
    for (const auto& c : cases) {
        DefLayout layout = LayoutDef(c.groups, c.sizes);
        EXPECT_EQ(layout.firstRecord, c.first);
        ASSERT_EQ(layout.offsets.size(), c.sizes.size());
        std::uint64_t at = c.first;
        for (std::size_t q = 0; q < c.sizes.size(); ++q) {
            EXPECT_EQ(layout.offsets[q], at) << "record " << q + 1;
            at += c.sizes[q];
        }
        EXPECT_EQ(layout.fileSize, at);
    }
}

TEST(DefContainer, GroupBlocksHoldIdCountZerosNamesThenOffsets) {
    FrameName a{}, b{}, c{};
    a[0] = 'a', b[0] = 'b', c[0] = 'c';
    std::vector<GroupBlock> groups = {{7, {a, b}}, {9, {c}}};
    DefLayout layout = LayoutDef(2, {10, 20, 30});
    std::vector<std::uint8_t> out = GroupBlockBytes(groups, layout);
    // The first block has its names at 16 and 29 and its offsets at 42 and 46, all names before
    // the first offset. The second starts at 50, with its name at 66 and its offset at 79. Records
    // of 10 and 20 bytes put the third at s + 30.
    ASSERT_EQ(out.size(), 2 * 16 + 3 * 17u);
    EXPECT_EQ(U32(out, 0), 7u);
    EXPECT_EQ(U32(out, 4), 2u);
    EXPECT_EQ(U32(out, 8), 0u);
    EXPECT_EQ(U32(out, 12), 0u);
    EXPECT_EQ(out[16], 'a');
    EXPECT_EQ(out[29], 'b');
    const std::uint32_t s = 784 + 2 * 16 + 3 * 17;
    EXPECT_EQ(U32(out, 42), s);
    EXPECT_EQ(U32(out, 46), s + 10);
    // The second block starts right after the first.
    EXPECT_EQ(U32(out, 50), 9u);
    EXPECT_EQ(U32(out, 54), 1u);
    EXPECT_EQ(out[66], 'c');
    EXPECT_EQ(U32(out, 79), s + 30);
}

TEST(DefContainer, AFileOverFourGibibytesIsRefused) {
    const std::uint64_t first = 784 + 16 + 2 * 17;
    // Ending exactly at 4 GiB is still addressable.
    DefLayout fits = LayoutDef(1, {100, MaxDefSize - first - 100});
    EXPECT_EQ(fits.fileSize, MaxDefSize);
    EXPECT_EQ(fits.offsets[1], first + 100);
    // One byte more than the layout above, which ended exactly on the limit.
    EXPECT_THROW(LayoutDef(1, {100, MaxDefSize - first - 99}), ToolError);
    // Sizes large enough to wrap a 64-bit sum are refused too.
    EXPECT_THROW(LayoutDef(1, {UINT64_MAX, 10}), ToolError);
    // No limit of 500 frames.
    DefLayout many = LayoutDef(1, std::vector<std::uint64_t>(1200, 1056));
    ASSERT_EQ(many.offsets.size(), 1200u);
    EXPECT_EQ(many.offsets.back(), 784 + 16 + 1200 * 17 + 1199 * 1056u);
}

}  // namespace
}  // namespace spriteloom::compiler
