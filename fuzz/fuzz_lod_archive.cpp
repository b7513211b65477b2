// The game's archive (.lod) on arbitrary bytes: the directory is either refused with a ToolError
// or every entry it accepts has a name and lies inside the file after the directory; each
// accepted entry then either unpacks to exactly the size its record gives or is refused with a
// ToolError.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "imaging/LodArchive.h"
#include "model/ToolError.h"

using namespace spriteloom;
using namespace spriteloom::imaging;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::vector<LodEntry> entries;
    try {
        entries = ParseLodDirectory(bytes, size, "fuzz.lod");
    } catch (const ToolError&) {
        return 0;
    }
    const std::uint64_t end = LodDirectoryEnd(bytes);
    FUZZ_CHECK(end <= size);
    for (const LodEntry& e : entries) {
        FUZZ_CHECK(!e.name.empty() && e.name.size() < LodNameBytes);
        FUZZ_CHECK(std::uint64_t{e.offset} + e.storedSize() <= size);
        FUZZ_CHECK(e.storedSize() == 0 || e.offset >= end);
        try {
            const std::vector<std::uint8_t> unpacked = UnpackLodEntry(e, bytes.subspan(e.offset, e.storedSize()), "fuzz.lod");
            FUZZ_CHECK(unpacked.size() == e.size || !e.packed());
            FUZZ_CHECK(e.packed() || unpacked.size() == e.storedSize());
        } catch (const ToolError&) {
        }
    }
    return 0;
}
