// Unpacking the entries of the game's archives: a packed entry is one zlib stream that must
// unpack to exactly the size the directory gives.
#include "imaging/Inflate.h"
#include "imaging/LodArchive.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {
namespace {

// Being noreturn, it lets the cases of the switch below end without a break and not fall through.
[[noreturn]] void DamagedEntry(const LodEntry& entry, const std::string& text, const std::string& where) {
    throw ToolError("The archive is damaged: its " + LodEntryText(entry) + " " + text, where);
}

}  // namespace

// The checks run from cheap to costly: the claimed size, the number of stored bytes, then the
// stream itself. An entry of size 1000 and packedSize 400 must come with 400 bytes, which must
// inflate to 1000; with packedSize 0 it must come with 1000 bytes, which are returned as a copy.
std::vector<std::uint8_t> UnpackLodEntry(const LodEntry& entry, std::span<const std::uint8_t> stored,
                                         const std::string& where) {
    // Comes before InflateZlib, which may allocate as much output as the size it is given.
    if (entry.size > MaxLodEntryBytes)
        throw ToolError("The archive's " + LodEntryText(entry) + " is larger than Spriteloom reads (" +
                            std::to_string(MaxLodEntryBytes) + " bytes)",
                        where);
    if (stored.size() != entry.storedSize())
        DamagedEntry(entry,
                     "holds " + std::to_string(stored.size()) + " bytes, not the " +
                         std::to_string(entry.storedSize()) + " of its directory record",
                     where);
    if (!entry.packed()) return {stored.begin(), stored.end()};

    Inflated unpacked = InflateZlib(stored, entry.size);
    using Outcome = Inflated::Outcome;
    // Exact is the only outcome that leaves the switch; each other one throws. There is no
    // default, so a compiler that checks switches over enums can point out an outcome added later.
    switch (unpacked.outcome) {
        case Outcome::Exact:
            break;
        case Outcome::Damaged:
            DamagedEntry(entry, "is not a whole zlib stream (its packed data is damaged or cut short)", where);
        case Outcome::MoreThanSize:
            DamagedEntry(entry,
                         "unpacks to more than the " + std::to_string(entry.size) +
                             " bytes its directory record gives",
                         where);
        // Here `got` is the full length of a sound stream, so the message can give both numbers,
        // such as 900 and 1000.
        case Outcome::LessThanSize:
            DamagedEntry(entry,
                         "unpacks to " + std::to_string(unpacked.got) + " bytes, not the " +
                             std::to_string(entry.size) + " its directory record gives",
                         where);
        case Outcome::BytesAfter:
            DamagedEntry(entry, "has " + std::to_string(unpacked.after) + " bytes after the end of its zlib stream",
                         where);
        case Outcome::OutOfMemory:
            throw ToolError("Out of memory", where);
        case Outcome::NoZlib:
            throw ToolError("The archive's " + LodEntryText(entry) +
                                " is packed, which this build of Spriteloom cannot read (it was made without zlib)",
                            where);
    }
    // The move is needed because `bytes` is a member: returning it plainly would copy the whole
    // entry.
    return std::move(unpacked.bytes);
}

}  // namespace spriteloom::imaging
