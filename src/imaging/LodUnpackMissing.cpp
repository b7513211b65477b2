// Unpacking the game's archives in a build made without zlib (CMake's SPRITELOOM_ZLIB off):
// stored entries are read, packed ones refused with a message that says why.
#include "imaging/LodArchive.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

std::vector<std::uint8_t> UnpackLodEntry(const LodEntry& entry, std::span<const std::uint8_t> stored,
                                         const std::string& where) {
    if (stored.size() != entry.storedSize())
        throw ToolError("The archive is damaged: its " + LodEntryText(entry) + " holds " + std::to_string(stored.size()) +
                            " bytes, not the " + std::to_string(entry.storedSize()) + " of its directory record",
                        where);
    if (entry.packed())
        throw ToolError("The archive's " + LodEntryText(entry) +
                            " is packed, which this build of Spriteloom cannot read (it was made without zlib)",
                        where);
    return {stored.begin(), stored.end()};
}

}  // namespace spriteloom::imaging
