// The DEF reader on arbitrary bytes: it either refuses the file with a ToolError or reads groups
// and frames that lie inside the file. What it read, written out again as a DEF of the standard
// layout, reads back the same.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "compiler/DefContainer.h"
#include "compiler/DefReader.h"
#include "model/ToolError.h"

using namespace spriteloom;
using namespace spriteloom::compiler;

namespace {

bool SameFrame(const encoders::DecodedFrame& a, const encoders::DecodedFrame& b) {
    return a.head == b.head && a.stored == b.stored;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    DefFile def;
    try {
        def = ReadDef(bytes, "fuzz.def");
    } catch (const ToolError& e) {
        FUZZ_CHECK(!e.text().empty());
        FUZZ_CHECK(e.detail() == "fuzz.def");
        return 0;
    }
    FUZZ_CHECK(def.fileSize == size);
    FUZZ_CHECK(def.groupBlocksEnd <= size);
    std::vector<std::uint64_t> recordSizes;
    std::vector<GroupBlock> blocks;
    for (const DefGroup& group : def.groups) {
        FUZZ_CHECK(group.blockOffset + GroupBlockHeadSize <= size);
        GroupBlock block;
        block.id = group.id;
        for (const DefFrame& frame : group.frames) {
            FUZZ_CHECK(frame.name.size() <= FrameNameSize);
            FUZZ_CHECK(frame.name.find('\0') == std::string::npos);
            FUZZ_CHECK(std::uint64_t{frame.offset} + frame.recordSize <= size);
            FUZZ_CHECK(frame.recordSize == encoders::FrameRecordHeadSize + frame.frame.head.dataSize);
            FUZZ_CHECK(frame.frame.stored.palette == def.palette);
            FrameName name{};
            std::copy(frame.name.begin(), frame.name.end(), name.begin());
            block.names.push_back(name);
            recordSizes.push_back(frame.recordSize);
        }
        blocks.push_back(std::move(block));
    }

    // The same content in the layout this tool writes: header, blocks, records back to back.
    DefLayout layout = LayoutDef(blocks.size(), recordSizes);
    std::vector<std::uint8_t> out;
    DefHeader header{def.defType, def.width, def.height, static_cast<std::uint32_t>(blocks.size()), def.paletteRgb};
    AppendDefHeader(out, header);
    std::vector<std::uint8_t> groupBytes = GroupBlockBytes(blocks, layout);
    out.insert(out.end(), groupBytes.begin(), groupBytes.end());
    FUZZ_CHECK(out.size() == layout.firstRecord);
    for (const DefGroup& group : def.groups)
        for (const DefFrame& frame : group.frames)
            out.insert(out.end(), data + frame.offset, data + frame.offset + frame.recordSize);
    FUZZ_CHECK(out.size() == layout.fileSize);

    DefFile again = ReadDef(out, "again.def");
    FUZZ_CHECK(again.defType == def.defType && again.width == def.width && again.height == def.height);
    FUZZ_CHECK(again.paletteRgb == def.paletteRgb && again.palette == def.palette);
    FUZZ_CHECK(again.groups.size() == def.groups.size());
    FUZZ_CHECK(again.groupBlocksEnd == layout.firstRecord);
    std::size_t k = 0;
    for (std::size_t g = 0; g < def.groups.size(); ++g) {
        FUZZ_CHECK(again.groups[g].id == def.groups[g].id);
        FUZZ_CHECK(again.groups[g].frames.size() == def.groups[g].frames.size());
        for (std::size_t f = 0; f < def.groups[g].frames.size(); ++f, ++k) {
            const DefFrame& a = again.groups[g].frames[f];
            const DefFrame& b = def.groups[g].frames[f];
            FUZZ_CHECK(a.name == b.name);
            FUZZ_CHECK(a.offset == layout.offsets[k]);
            FUZZ_CHECK(a.recordSize == b.recordSize);
            FUZZ_CHECK(SameFrame(a.frame, b.frame));
        }
    }
    return 0;
}
