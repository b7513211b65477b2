// Packed entries of the game's archives: zlib streams, unpacked and checked.
#include <gtest/gtest.h>

#include "imaging/LodArchive.h"
#include "model/ToolError.h"
#include "support/LodBuilder.h"
#include "support/TempDir.h"
#include "support/ZlibPack.h"

namespace spriteloom::imaging {
namespace {

using testing::LodArchiveBytes;
using testing::LodBuilderEntry;
using testing::TempDir;
using testing::ZlibPacked;

// The entries are read in the order 2, 3, 1, so a read has to go to its entry's own offset and
// cannot lean on where the last one ended.
TEST(LodArchivePacked, UnpacksEntriesBesideStoredOnes) {
    TempDir dir;
    const std::vector<std::uint8_t> palette = testing::TestGamePalette();
    // 5000 equal letters pack into far fewer bytes, so mixing up the stored length and the
    // unpacked length would show at once.
    const std::vector<std::uint8_t> text(5000, 'a');
    const auto file = dir.Write("bitmap.lod", LodArchiveBytes({{"STORED.TXT", {'h', 'i'}},
                                                               {"PLAYERS.PAL", palette, ZlibPacked(palette)},
                                                               {"LONG.TXT", text, ZlibPacked(text)}}));
    LodArchive archive(file);
    const LodEntry* players = archive.Find("PLAYERS.PAL");
    ASSERT_NE(players, nullptr);
    EXPECT_TRUE(players->packed());
    // `size` counts the bytes after unpacking and `packedSize` those in the file; Read needs both,
    // one to fetch the stream and one to check what comes out.
    EXPECT_EQ(players->size, 768u);
    EXPECT_EQ(players->packedSize, ZlibPacked(palette).size());
    EXPECT_EQ(archive.Read(*players), palette);
    EXPECT_EQ(archive.Read(*archive.Find("LONG.TXT")), text);
    EXPECT_EQ(archive.Read(*archive.Find("STORED.TXT")), (std::vector<std::uint8_t>{'h', 'i'}));
}

TEST(LodArchivePacked, RefusesADamagedStreamNamingTheEntry) {
    const std::vector<std::uint8_t> palette = testing::TestGamePalette();
    const std::vector<std::uint8_t> packed = ZlibPacked(palette);
    std::vector<std::uint8_t> flipped = packed;
    // A change in the middle leaves the zlib header and the closing check as they were, so the
    // damage has to be found while unpacking or by the check.
    flipped[flipped.size() / 2] ^= 0x5A;
    std::vector<std::uint8_t> checkBroken = packed;
    checkBroken.back() ^= 1;  // the Adler-32 check at the end
    std::vector<std::uint8_t> extra = packed;
    extra.push_back(0);
    struct Case {
        const char* what;
        LodBuilderEntry entry;
        std::string message;
    };
    // The last number of an entry, where given, is the unpacked size that the directory claims
    // instead of the real 768: 700 is too small for the stream and 800 too large. In the last case
    // the stream is sound and the claim is one byte over the limit, so the claim alone must bring
    // the refusal.
    const Case cases[] = {
        {"flipped bits", {"PLAYERS.PAL", palette, flipped}, "is not a whole zlib stream"},
        {"a wrong check", {"PLAYERS.PAL", palette, checkBroken}, "is not a whole zlib stream"},
        {"cut short", {"PLAYERS.PAL", palette, std::vector<std::uint8_t>(packed.begin(), packed.end() - 6)},
         "is not a whole zlib stream"},
        {"not zlib at all", {"PLAYERS.PAL", palette, std::vector<std::uint8_t>(40, 0xEE)}, "is not a whole zlib stream"},
        {"more than its size", {"PLAYERS.PAL", palette, packed, -1, 700}, "unpacks to more than the 700 bytes"},
        {"less than its size", {"PLAYERS.PAL", palette, packed, -1, 800}, "unpacks to 768 bytes, not the 800"},
        {"bytes after the stream", {"PLAYERS.PAL", palette, extra}, "has 1 bytes after the end of its zlib stream"},
        {"too large to read", {"PLAYERS.PAL", palette, packed, -1, MaxLodEntryBytes + 1LL}, "larger than Spriteloom reads"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sound entry in front makes the bad one number 2 in messages, which count from 1,
        // while entries() counts from 0. Each round writes over the same file, and the archive
        // opened on it is gone by the next round.
        const auto file = dir.Write("bad.lod", LodArchiveBytes({{"FIRST.TXT", {'1'}}, c.entry}));
        LodArchive archive(file);  // the directory itself is sound
        ASSERT_EQ(archive.entries().size(), 2u);
        try {
            // The damage shows only here, when the stream is unpacked, so the constructor stays
            // outside the try block and a failure there would not pass for the expected one.
            archive.Read(archive.entries()[1]);
            ADD_FAILURE() << "unpacked";
        } catch (const ToolError& e) {
            EXPECT_NE(e.text().find("entry \"PLAYERS.PAL\" (number 2 of the archive)"), std::string::npos) << e.text();
            // The message is matched in part, as the entry's name and the reason are what a user
            // needs; the path travels apart from it in detail().
            EXPECT_NE(e.text().find(c.message), std::string::npos) << e.text();
            EXPECT_EQ(e.detail(), file.string());
        }
    }
}

}  // namespace
}  // namespace spriteloom::imaging
