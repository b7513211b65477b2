/*
 * Builds the parts of a DEF file that surround the frame records and works out where each record
 * goes. LayoutDef turns the record sizes into offsets, which GroupBlockBytes then writes behind
 * the frame names. Both must see the groups and frames in the same order, since an offset is
 * matched to its frame by position alone.
 */
#include "compiler/DefContainer.h"

#include <string>

#include "model/ToolError.h"
#include "model/LittleEndian.h"

namespace spriteloom::compiler {

using model::AppendLe32;

std::string FrameNameText(const FrameName& name) {
    std::size_t length = 0;
    while (length < name.size() && name[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(name.data()), length);
}

DefPalette DefPaletteFromBmp(const imaging::BmpPalette& bmp) {
    DefPalette def{};
    for (std::size_t i = 0; i < 256; ++i) {
        // Entries are 3 bytes here and 4 in the BMP, so red of entry 2 moves from byte 10 to byte
        // 6.
        def[3 * i + 0] = bmp[4 * i + 2];
        def[3 * i + 1] = bmp[4 * i + 1];
        def[3 * i + 2] = bmp[4 * i + 0];
    }
    return def;
}

imaging::BmpPalette BmpPaletteFromDef(const DefPalette& def) {
    // Zeroed at the start, because the loop skips the fourth byte of each entry.
    imaging::BmpPalette bmp{};
    for (std::size_t i = 0; i < 256; ++i) {
        bmp[4 * i + 0] = def[3 * i + 2];
        bmp[4 * i + 1] = def[3 * i + 1];
        bmp[4 * i + 2] = def[3 * i + 0];
    }
    return bmp;
}

void AppendDefHeader(std::vector<std::uint8_t>& out, const DefHeader& header) {
    // Four words and 768 palette bytes make the 784 of DefHeaderSize.
    AppendLe32(out, header.defType);
    AppendLe32(out, header.defWidth);
    AppendLe32(out, header.defHeight);
    AppendLe32(out, header.groupCount);
    out.insert(out.end(), header.palette.begin(), header.palette.end());
}

ToolError DefTooLarge(const std::string& concerned) {
    return ToolError("The DEF file would be larger than 4 GiB, more than its 32-bit offsets can address; "
                     "split the frames into several DEF files",
                     concerned);
}

DefLayout LayoutDef(std::size_t groupCount, const std::vector<std::uint64_t>& recordSizes) {
    DefLayout layout;
    layout.firstRecord = FirstRecordOffset(groupCount, recordSizes.size());
    if (layout.firstRecord > MaxDefSize) throw DefTooLarge();
    layout.offsets.reserve(recordSizes.size());
    // One group with records of 100 and 50 bytes starts at 784 + 16 + 34 = 834, giving offsets 834
    // and 934 and a file size of 984.
    std::uint64_t at = layout.firstRecord;
    for (std::uint64_t size : recordSizes) {
        // Checked before the cast below, which would otherwise drop the high bits of an offset.
        if (!RecordFits(at, size)) throw DefTooLarge();
        layout.offsets.push_back(static_cast<std::uint32_t>(at));
        at += size;
    }
    layout.fileSize = at;
    return layout;
}

std::vector<std::uint8_t> GroupBlockBytes(const std::vector<GroupBlock>& groups, const DefLayout& layout) {
    std::size_t frames = 0;
    for (const auto& g : groups) frames += g.names.size();
    std::vector<std::uint8_t> out;
    out.reserve(GroupBlockHeadSize * groups.size() + GroupBlockBytesPerFrame * frames);
    // Runs on across the groups and is not reset; at() throws if there are fewer offsets than
    // names.
    std::size_t q = 0;
    for (const auto& g : groups) {
        AppendLe32(out, g.id);
        AppendLe32(out, static_cast<std::uint32_t>(g.names.size()));
        AppendLe32(out, 0);
        AppendLe32(out, 0);
        for (const auto& name : g.names) out.insert(out.end(), name.begin(), name.end());
        for (std::size_t i = 0; i < g.names.size(); ++i) AppendLe32(out, layout.offsets.at(q++));
    }
    return out;
}

}  // namespace spriteloom::compiler
