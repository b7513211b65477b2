// The DEF reader on arbitrary bytes: it either refuses the file with a ToolError or reads groups
// and frames that lie inside the file, and then decodes every record it accepted, one at a time.
// What it read, written out again as a DEF of the standard layout, reads back the same.
//
// Frames may share a record, so a small file can name a large picture many times: each record
// is decoded once and dropped before the next, and the fuzz runs' memory limit (scripts/fuzz)
// fails a reader that keeps them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "FuzzCheck.h"
#include "StoredPixelsByHand.h"
#include "compiler/DefContainer.h"
#include "compiler/DefReader.h"
#include "model/ToolError.h"

using namespace spriteloom;
using namespace spriteloom::compiler;

namespace {

// Comparing pictures pixel by pixel, or decoding a second one onto a canvas, takes time that
// large pictures are not worth.
constexpr std::uint64_t kCompared = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    std::optional<DefReader> reader;
    try {
        reader.emplace(bytes, "fuzz.def");
    } catch (const ToolError& e) {
        FUZZ_CHECK(!e.text().empty());
        FUZZ_CHECK(e.detail() == "fuzz.def");
        return 0;
    }
    const DefFile& def = reader->def();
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
            FUZZ_CHECK(frame.recordSize == encoders::FrameRecordHeadSize + frame.head.dataSize);
            FUZZ_CHECK(frame.head == encoders::ReadHead(data + frame.offset));
            FrameName name{};
            std::copy(frame.name.begin(), frame.name.end(), name.begin());
            block.names.push_back(name);
            recordSizes.push_back(frame.recordSize);
        }
        blocks.push_back(std::move(block));
    }

    // Every record the reader accepted decodes, one at a time.
    std::unordered_set<std::uint32_t> decoded;
    for (const DefGroup& group : def.groups)
        for (const DefFrame& frame : group.frames) {
            if (!decoded.insert(frame.offset).second) continue;
            encoders::StoredPixels pixels;
            {
                const encoders::DecodedFrame d = reader->Decode(frame);
                FUZZ_CHECK(d.head == frame.head);
                FUZZ_CHECK(d.stored.palette == def.palette);
                const std::uint64_t stored = std::uint64_t{frame.head.width} * frame.head.height;
                if (stored > kCompared) continue;  // decoded, and that is all the time it is worth
                pixels = fuzzing::StoredPixelsByHand(d.stored);
                const std::uint64_t area = std::uint64_t{frame.head.fullWidth} * frame.head.fullHeight;
                if (frame.head.fullWidth <= 65535 && frame.head.fullHeight <= 65535 && area <= kCompared) {
                    FUZZ_CHECK(reader->Canvas(frame, frame.head.fullWidth, frame.head.fullHeight) ==
                               encoders::CanvasOf(d));
                }
            }
            const encoders::StoredPixels found = reader->StoredPixelsOf(frame);
            FUZZ_CHECK(found.any == pixels.any && found.inLastRow == pixels.inLastRow && found.right == pixels.right);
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

    DefReader again(out, "again.def");
    const DefFile& back = again.def();
    FUZZ_CHECK(back.defType == def.defType && back.width == def.width && back.height == def.height);
    FUZZ_CHECK(back.paletteRgb == def.paletteRgb && back.palette == def.palette);
    FUZZ_CHECK(back.groups.size() == def.groups.size());
    FUZZ_CHECK(back.groupBlocksEnd == layout.firstRecord);
    std::size_t k = 0;
    for (std::size_t g = 0; g < def.groups.size(); ++g) {
        FUZZ_CHECK(back.groups[g].id == def.groups[g].id);
        FUZZ_CHECK(back.groups[g].frames.size() == def.groups[g].frames.size());
        for (std::size_t f = 0; f < def.groups[g].frames.size(); ++f, ++k) {
            const DefFrame& a = back.groups[g].frames[f];
            const DefFrame& b = def.groups[g].frames[f];
            FUZZ_CHECK(a.name == b.name);
            FUZZ_CHECK(a.offset == layout.offsets[k]);
            FUZZ_CHECK(a.recordSize == b.recordSize);
            FUZZ_CHECK(a.head == b.head);
            // The same bytes decode the same; the records were copied as they were.
            const std::span<const std::uint8_t> ra = again.Record(a);
            const std::span<const std::uint8_t> rb = reader->Record(b);
            FUZZ_CHECK(std::equal(ra.begin(), ra.end(), rb.begin(), rb.end()));
        }
    }
    return 0;
}
