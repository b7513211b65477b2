#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace spriteloom {
class ReadOnlyFile;
}

namespace spriteloom::imaging {

// The game's .lod archive, read only. Its layout, every number little-endian:
//
//   offset  size  what
//        0     4  "LOD\0"
//        4     4  the archive's kind (the game writes 200 and 500; not looked at)
//        8     4  the number of entries N
//       12    80  unused
//       92  32 N  the directory, one 32-byte record per entry:
//                   name      16 bytes, ended by a zero byte (so at most 15 characters)
//                   offset     4  where the entry's bytes start, from the start of the file
//                   size       4  the entry's size unpacked
//                   type       4  the kind of file (not looked at)
//                   packed     4  the size of its zlib stream, 0 for an entry stored as it is
//
// The game's own archives keep room for more records than they use; only the first N are read.
inline constexpr std::size_t LodHeadBytes = 92;
inline constexpr std::size_t LodRecordBytes = 32;
inline constexpr std::size_t LodNameBytes = 16;

// The most an entry may hold unpacked when it is read (the archive's records are checked
// against the file, but an unpacked size is only a claim).
inline constexpr std::uint32_t MaxLodEntryBytes = 64u << 20;

struct LodEntry {
    std::string name;  // the bytes before the zero, as they stand
    std::uint32_t offset = 0;
    std::uint32_t size = 0;        // unpacked
    std::uint32_t packedSize = 0;  // 0: stored
    std::uint32_t type = 0;
    std::size_t index = 0;  // its place in the directory, from 0

    bool packed() const { return packedSize != 0; }
    // What the entry takes in the file.
    std::uint32_t storedSize() const { return packed() ? packedSize : size; }
};

// How many bytes from the start of the file ParseLodDirectory needs: the head, then the
// directory of the entry count the head gives (0 when `head` is too short to hold the count).
std::uint64_t LodDirectoryEnd(std::span<const std::uint8_t> head);

// The directory of an archive of `fileSize` bytes from its first LodDirectoryEnd bytes. Raises
// ToolError (detail: `where`) for a file that is not an archive, a directory that runs past the
// end of the file, and an entry without a name, with a name not ended within its 16 bytes or
// holding control characters, or whose bytes lie outside the file or over the directory; the
// message names the entry.
std::vector<LodEntry> ParseLodDirectory(std::span<const std::uint8_t> bytes, std::uint64_t fileSize,
                                        const std::string& where);

// An entry's bytes as stored in the archive, unpacked (a packed entry is a zlib stream). Raises
// ToolError naming the entry (detail: `where`) when the stream is damaged or unpacks to another
// size than the directory gives, and for an entry larger than MaxLodEntryBytes.
std::vector<std::uint8_t> UnpackLodEntry(const LodEntry& entry, std::span<const std::uint8_t> stored,
                                         const std::string& where);

// An archive on disk: the directory read and checked when it is opened, an entry's bytes read
// when asked for (the game's archives are large; nothing else of them is read).
class LodArchive {
public:
    explicit LodArchive(const std::filesystem::path& file);
    ~LodArchive();
    LodArchive(const LodArchive&) = delete;
    LodArchive& operator=(const LodArchive&) = delete;

    const std::vector<LodEntry>& entries() const { return entries_; }
    // The first entry of this name, in any case of ASCII letters (the game's names are upper
    // case); null when there is none.
    const LodEntry* Find(std::string_view name) const;
    // The entry's bytes, unpacked (see UnpackLodEntry).
    std::vector<std::uint8_t> Read(const LodEntry& entry);

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::unique_ptr<ReadOnlyFile> in_;
    std::vector<LodEntry> entries_;
};

// "entry "NAME" (number K of the archive)", the name's unprintable bytes as \xhh: how a
// message names an entry.
std::string LodEntryText(const LodEntry& entry);

// True for a file name with the extension .lod, in any case.
bool IsLodFileName(const std::filesystem::path& file);

}  // namespace spriteloom::imaging
