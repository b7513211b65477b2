/*
 * Opens an archive, checks its directory once and hands out single entries unpacked. The
 * constructor reads the head, learns from its entry count how far the directory goes, reads that
 * far and has ParseLodDirectory turn the bytes into entries_, which stays unchanged afterwards.
 * Read later fetches one entry's stored bytes through the same open file and passes them to
 * UnpackLodEntry. What the checks refuse is thrown as ToolError with the archive's path as its
 * detail.
 */
#include "imaging/LodArchive.h"

#include <algorithm>
#include <cstring>

#include "model/FileIo.h"
#include "model/LittleEndian.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

using model::GetLe32;

constexpr char kMagic[4] = {'L', 'O', 'D', '\0'};

// Uses the low eight bits only: 0x9C gives the digits 9 and 12, so \x9c.
std::string Hex(unsigned value) {
    static const char digits[] = "0123456789abcdef";
    return {'\\', 'x', digits[(value >> 4) & 15], digits[value & 15]};
}

// The name's bytes for the eye: printable ASCII as it is, any other byte (and the backslash) as
// \xhh.
std::string PrintableName(std::string_view name) {
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            out += c;
        else
            out += Hex(byte);
    }
    return out;
}

std::string EntryNumber(std::size_t index) { return "number " + std::to_string(index + 1) + " of the archive"; }

// Changes a to z only, whatever the locale, so bytes from 0x80 up must match exactly when names
// are compared.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameAnyCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

}  // namespace

std::string LodEntryText(const LodEntry& entry) {
    return "entry \"" + PrintableName(entry.name) + "\" (" + EntryNumber(entry.index) + ")";
}

bool IsLodFileName(const std::filesystem::path& file) {
    return SameNameAnyCase(file.extension().string(), ".lod");
}

// The product is taken in 64 bits: in 32 bits a huge count would wrap and pass for a small
// directory. Three entries give 92 + 3 * 32 = 188.
std::uint64_t LodDirectoryEnd(std::span<const std::uint8_t> head) {
    if (head.size() < 12) return 0;
    return LodHeadBytes + std::uint64_t{GetLe32(head.data() + 8)} * LodRecordBytes;
}

std::vector<LodEntry> ParseLodDirectory(std::span<const std::uint8_t> bytes, std::uint64_t fileSize,
                                        const std::string& where) {
    const auto fail = [&](const std::string& text) { throw ToolError(text, where); };
    // The sizes are tested first, so that neither memcmp nor the reading of the count goes past
    // the end of `bytes`.
    if (fileSize < LodHeadBytes || bytes.size() < LodHeadBytes || std::memcmp(bytes.data(), kMagic, 4) != 0)
        fail("The file is not an archive of the game (.lod): it does not begin with \"LOD\" and its " +
             std::to_string(LodHeadBytes) + "-byte head");
    const std::uint32_t count = GetLe32(bytes.data() + 8);
    const std::uint64_t end = LodDirectoryEnd(bytes);
    // Tested before the reserve below, so a false count cannot ask for more records than the file
    // has room for.
    if (end > fileSize)
        fail("The archive is damaged: its directory of " + std::to_string(count) + " entries would end at byte " +
             std::to_string(end) + ", past the end of the file (" + std::to_string(fileSize) + " bytes)");
    // The file itself is long enough at this point, so a short buffer means that the read fell
    // short.
    if (bytes.size() < end) fail("The archive's directory could not be read whole");

    std::vector<LodEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* record = bytes.data() + LodHeadBytes + i * LodRecordBytes;
        const auto* name = reinterpret_cast<const char*>(record);
        const char* zero = static_cast<const char*>(std::memchr(name, 0, LodNameBytes));
        LodEntry entry;
        entry.index = i;
        // A name without its zero takes all 16 bytes, so that the refusal below can still show it.
        entry.name.assign(name, zero ? static_cast<std::size_t>(zero - name) : LodNameBytes);
        entry.offset = GetLe32(record + 16);
        entry.size = GetLe32(record + 20);
        entry.type = GetLe32(record + 24);
        entry.packedSize = GetLe32(record + 28);
        const std::string damaged = "The archive is damaged: its " + LodEntryText(entry);
        if (!zero) fail(damaged + " has a name that is not ended within its " + std::to_string(LodNameBytes) + " bytes");
        if (entry.name.empty()) fail("The archive is damaged: its entry " + EntryNumber(i) + " has no name");
        // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
        // control characters.
        if (std::any_of(entry.name.begin(), entry.name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
            fail(damaged + " has control characters in its name");
        // Offset and size may each be near 2^32, so they are added in 64 bits. With one entry the
        // directory ends at 124: ten bytes at offset 120 are refused, while at 124 they stop at
        // 134 and the file must be at least that long. An entry of no bytes may have an offset
        // within the directory.
        const std::uint64_t stop = std::uint64_t{entry.offset} + entry.storedSize();
        if (entry.storedSize() > 0 && entry.offset < end)
            fail(damaged + " starts at byte " + std::to_string(entry.offset) +
                 ", inside the archive's directory (which ends at byte " + std::to_string(end) + ")");
        if (stop > fileSize)
            fail(damaged + " runs past the end of the file: its " + std::to_string(entry.storedSize()) +
                 " bytes from byte " + std::to_string(entry.offset) + " would end at byte " + std::to_string(stop) +
                 ", the file has " + std::to_string(fileSize));
        entries.push_back(std::move(entry));
    }
    return entries;
}

LodArchive::LodArchive(const std::filesystem::path& file)
    : file_(file), in_(std::make_unique<ReadOnlyFile>(file)) {
    std::vector<std::uint8_t> bytes(LodHeadBytes);
    // Cut to what was really read, so that a file shorter than the head fails ParseLodDirectory's
    // first check.
    bytes.resize(in_->ReadAt(0, bytes.data(), bytes.size()));
    const std::uint64_t end = LodDirectoryEnd(bytes);
    // A directory that cannot fit the file is refused before anything of that size is read.
    if (end > LodHeadBytes && end <= in_->size()) {
        bytes.resize(static_cast<std::size_t>(end));
        // The head is already in the buffer, so reading goes on behind it. A short read shrinks
        // the buffer, which ParseLodDirectory then refuses.
        bytes.resize(LodHeadBytes + in_->ReadAt(LodHeadBytes, bytes.data() + LodHeadBytes, bytes.size() - LodHeadBytes));
    }
    entries_ = ParseLodDirectory(bytes, in_->size(), file_.string());
}

LodArchive::~LodArchive() = default;

const LodEntry* LodArchive::Find(std::string_view name) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const LodEntry& e) { return SameNameAnyCase(e.name, name); });
    // Points into entries_, so it must not be used after the archive is gone.
    return found == entries_.end() ? nullptr : &*found;
}

std::vector<std::uint8_t> LodArchive::Read(const LodEntry& entry) {
    // Both sizes are limited before the buffer is allocated: the directory check only proves that
    // the stored bytes fit the file, which may itself be very large.
    if (entry.size > MaxLodEntryBytes || entry.packedSize > MaxLodEntryBytes)
        throw ToolError("The archive's " + LodEntryText(entry) + " is larger than Spriteloom reads (" +
                            std::to_string(MaxLodEntryBytes) + " bytes)",
                        file_.string());
    std::vector<std::uint8_t> stored(entry.storedSize());
    if (in_->ReadAt(entry.offset, stored.data(), stored.size()) != stored.size())
        throw ToolError("The archive is damaged: its " + LodEntryText(entry) + " could not be read whole (the file is shorter now)",
                        file_.string());
    return UnpackLodEntry(entry, stored, file_.string());
}

}  // namespace spriteloom::imaging
