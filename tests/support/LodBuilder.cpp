/*
 * Lays out an archive as a head, a table of fixed-size records and then the entries' data in the
 * same order. Offsets are worked out before any data is appended, so both loops must choose the
 * same bytes for an entry. A test can override recorded values without moving the data.
 */
#include "support/LodBuilder.h"

#include <algorithm>

#include "imaging/LodArchive.h"
#include "model/LittleEndian.h"

namespace spriteloom::testing {

std::vector<std::uint8_t> LodArchiveBytes(const std::vector<LodBuilderEntry>& entries, std::uint32_t kind) {
    std::vector<std::uint8_t> out = {'L', 'O', 'D', 0};
    model::AppendLe32(out, kind);
    model::AppendLe32(out, static_cast<std::uint32_t>(entries.size()));
    // Zero fill pads the rest of the head and any name shorter than its field.
    out.resize(imaging::LodHeadBytes + entries.size() * imaging::LodRecordBytes, 0);
    std::size_t at = out.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LodBuilderEntry& e = entries[i];
        const bool packed = !e.packedBytes.empty();
        // This pointer stays valid because `out` does not grow until the loop is done.
        std::uint8_t* record = out.data() + imaging::LodHeadBytes + i * imaging::LodRecordBytes;
        std::copy_n(e.name.begin(), std::min<std::size_t>(e.name.size(), imaging::LodNameBytes), record);
        // A negative setting means the real value is used; zero counts as an override.
        const auto value = [](long long set, std::size_t real) {
            return static_cast<std::uint32_t>(set >= 0 ? static_cast<std::uint64_t>(set) : real);
        };
        model::PutLe32(record + 16, value(e.offset, at));
        model::PutLe32(record + 20, value(e.size, e.bytes.size()));
        model::PutLe32(record + 24, 2);
        model::PutLe32(record + 28, value(e.packedSize, packed ? e.packedBytes.size() : 0));
        // Advances by the stored length, whatever the record claims, so later offsets stay right.
        at += packed ? e.packedBytes.size() : e.bytes.size();
    }
    for (const LodBuilderEntry& e : entries) {
        const auto& stored = e.packedBytes.empty() ? e.bytes : e.packedBytes;
        out.insert(out.end(), stored.begin(), stored.end());
    }
    return out;
}

std::vector<std::uint8_t> TestGamePalette() {
    std::vector<std::uint8_t> palette;
    for (int i = 0; i < 256; ++i) {
        palette.push_back(static_cast<std::uint8_t>(i));
        palette.push_back(static_cast<std::uint8_t>(255 - i));
        // Wraps modulo 256: entry 37 gives 259, stored as 3.
        palette.push_back(static_cast<std::uint8_t>(i * 7));
    }
    return palette;
}

}  // namespace spriteloom::testing
