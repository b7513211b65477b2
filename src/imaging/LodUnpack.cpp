// Unpacking the entries of the game's archives: a packed entry is one zlib stream (zlib's
// header, deflate data, its Adler-32 check) that must unpack to exactly the size the directory
// gives.
#include <zlib.h>

#include "imaging/LodArchive.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

std::vector<std::uint8_t> UnpackLodEntry(const LodEntry& entry, std::span<const std::uint8_t> stored,
                                         const std::string& where) {
    const auto fail = [&](const std::string& text) {
        throw ToolError("The archive is damaged: its " + LodEntryText(entry) + " " + text, where);
    };
    if (entry.size > MaxLodEntryBytes)
        throw ToolError("The archive's " + LodEntryText(entry) + " is larger than Spriteloom reads (" +
                            std::to_string(MaxLodEntryBytes) + " bytes)",
                        where);
    if (stored.size() != entry.storedSize())
        fail("holds " + std::to_string(stored.size()) + " bytes, not the " + std::to_string(entry.storedSize()) +
             " of its directory record");
    if (!entry.packed()) return {stored.begin(), stored.end()};

    // One byte more than the directory gives, so that a stream that unpacks to more is seen.
    std::vector<std::uint8_t> out(std::size_t{entry.size} + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw ToolError("Out of memory", where);
    z.next_in = const_cast<Bytef*>(stored.data());
    z.avail_in = static_cast<uInt>(stored.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    const std::size_t got = out.size() - z.avail_out;
    const uInt leftOver = z.avail_in;
    inflateEnd(&z);
    if (status == Z_MEM_ERROR) throw ToolError("Out of memory", where);
    if (status != Z_STREAM_END) {
        if (got > entry.size) fail("unpacks to more than the " + std::to_string(entry.size) + " bytes its directory record gives");
        fail("is not a whole zlib stream (its packed data is damaged or cut short)");
    }
    if (got != entry.size)
        fail("unpacks to " + std::to_string(got) + " bytes, not the " + std::to_string(entry.size) +
             " its directory record gives");
    if (leftOver != 0) fail("has " + std::to_string(leftOver) + " bytes after the end of its zlib stream");
    out.resize(got);
    return out;
}

}  // namespace spriteloom::imaging
