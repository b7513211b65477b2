/*
 * Checks how an archive's directory is read, searched and refused, on archives built in memory and
 * written to a temporary folder. Opening a LodArchive parses the directory and raises ToolError
 * for an unsound record, so Find and Read work on entries that have passed those checks. The
 * damaged archives are copies of one good archive with a few bytes changed, and ParseLodDirectory
 * gets the same bytes to show that the refusal comes from the parser itself.
 */
#include "imaging/LodArchive.h"

#include <gtest/gtest.h>

#include "model/ToolError.h"
#include "support/LodBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::imaging {
namespace {

using testing::LodArchiveBytes;
using testing::LodBuilderEntry;
using testing::TempDir;

// Takes the characters without a closing zero, which the cases that patch a name into a record
// depend on.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(LodArchive, ReadsTheDirectoryAndStoredEntries) {
    TempDir dir;
    const std::vector<LodBuilderEntry> entries = {
        {"GARRISON.TXT", Bytes("a garrison")},
        {"EMPTY.TXT", {}},
        {"PLAYERS.PAL", testing::TestGamePalette()},
    };
    const auto file = dir.Write("bitmap.lod", LodArchiveBytes(entries));
    LodArchive archive(file);
    ASSERT_EQ(archive.entries().size(), 3u);
    // Moves on by each entry's size. The empty entry adds nothing, so EMPTY.TXT and PLAYERS.PAL
    // begin at the same offset, which must not count as an error.
    std::uint32_t offset = LodHeadBytes + 3 * LodRecordBytes;  // the bytes follow the directory
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LodEntry& e = archive.entries()[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.name, entries[i].name);
        EXPECT_EQ(e.index, i);
        EXPECT_EQ(e.offset, offset);
        EXPECT_EQ(e.size, entries[i].bytes.size());
        EXPECT_FALSE(e.packed());
        EXPECT_EQ(archive.Read(e), entries[i].bytes);
        offset += static_cast<std::uint32_t>(entries[i].bytes.size());
    }
    // Names are found in any case; the first of two alike wins.
    ASSERT_NE(archive.Find("players.pal"), nullptr);
    EXPECT_EQ(archive.Find("players.pal")->index, 2u);
    EXPECT_EQ(archive.Find("Garrison.txt")->index, 0u);
    // A name has to match as a whole: the beginning of one finds nothing, and neither does an
    // empty name.
    EXPECT_EQ(archive.Find("PLAYERS"), nullptr);
    EXPECT_EQ(archive.Find(""), nullptr);
}

// A directory of no records is valid, so opening succeeds and a search gives null instead of
// raising an error.
TEST(LodArchive, AnEmptyArchiveHasNoEntries) {
    TempDir dir;
    LodArchive archive(dir.Write("empty.lod", LodArchiveBytes({})));
    EXPECT_TRUE(archive.entries().empty());
    EXPECT_EQ(archive.Find("PLAYERS.PAL"), nullptr);
}

TEST(LodArchive, RefusesADamagedArchiveNamingTheEntry) {
    const std::vector<std::uint8_t> good = LodArchiveBytes({{"ONE.TXT", Bytes("one")}, {"PLAYERS.PAL", Bytes("xyz")}});
    // Overwrites bytes in a copy and never lengthens it, so the offsets of everything else still
    // hold. `at` plus the length of `with` must stay within the good archive.
    const auto patched = [&](std::size_t at, std::vector<std::uint8_t> with) {
        std::vector<std::uint8_t> bytes = good;
        std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };
    // Within a record the name takes the first 16 bytes, the offset stands at 16 and the size at
    // 20, both with the low byte first.
    const std::size_t second = LodHeadBytes + LodRecordBytes;  // the second entry's record
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;  // a part of it
    };
    // The count at byte 8 becomes 0x100, and 8284 is LodHeadBytes plus 256 times LodRecordBytes.
    // "PLAYERS.PAL.LONG" has exactly 16 characters and so leaves no room for the closing zero. A
    // size of 0xFFFFFFFF added to the offset in 32 bits would wrap to one less than the offset and
    // seem to lie inside the file, so the sum needs more room.
    const Case cases[] = {
        {"no head", Bytes("LOD"), "not an archive of the game"},
        {"another file", patched(0, Bytes("BMP")), "does not begin with \"LOD\""},
        {"a directory past the end", patched(8, {0x00, 0x01, 0, 0}),
         "its directory of 256 entries would end at byte 8284, past the end of the file"},
        {"a name without its end", patched(second, Bytes("PLAYERS.PAL.LONG")),
         "its entry \"PLAYERS.PAL.LONG\" (number 2 of the archive) has a name that is not ended within its 16 bytes"},
        {"no name", patched(second, {0}), "its entry number 2 of the archive has no name"},
        {"a control character", patched(second, {'P', 0x07}), "entry \"P\\x07AYERS.PAL\" (number 2 of the archive) has control"},
        {"bytes past the end", patched(second + 16, {0xF0, 0, 0, 0}),
         "entry \"PLAYERS.PAL\" (number 2 of the archive) runs past the end of the file: its 3 bytes from byte 240"},
        {"a size past the end", patched(second + 20, {0xFF, 0xFF, 0xFF, 0xFF}),
         "entry \"PLAYERS.PAL\" (number 2 of the archive) runs past the end of the file"},
        {"bytes over the directory", patched(second + 16, {10, 0, 0, 0}),
         "entry \"PLAYERS.PAL\" (number 2 of the archive) starts at byte 10, inside the archive's directory"},
        {"a cut file", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "entry \"PLAYERS.PAL\" (number 2 of the archive) runs past"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.Write("bad.lod", c.bytes);
        try {
            // The constructor is what must fail: a bad record is refused on opening, even if
            // nobody asks for that entry.
            LodArchive archive(file);
            ADD_FAILURE() << "read";
        } catch (const ToolError& e) {
            EXPECT_NE(e.text().find(c.message), std::string::npos) << e.text();
            EXPECT_EQ(e.detail(), file.string());
        }
        // The directory parser alone says the same.
        EXPECT_THROW(ParseLodDirectory(c.bytes, c.bytes.size(), "x"), ToolError);
    }
}

TEST(LodArchive, RefusesWhatIsNoFile) {
    // The second path below exists but is a folder, so a test for existence alone would not do.
    TempDir dir;
    EXPECT_THROW(LodArchive(dir / "missing.lod"), ToolError);
    EXPECT_THROW(LodArchive(dir.path()), ToolError);
}

// The name alone decides, in any case of letters, and no file is opened. A bare "lod" has no dot
// and therefore no extension.
TEST(LodArchive, ToldByItsExtension) {
    EXPECT_TRUE(IsLodFileName("Data/H3bitmap.lod"));
    EXPECT_TRUE(IsLodFileName("H3SPRITE.LOD"));
    EXPECT_FALSE(IsLodFileName("lod"));
    EXPECT_FALSE(IsLodFileName("PLAYERS.PAL"));
}

}  // namespace
}  // namespace spriteloom::imaging
