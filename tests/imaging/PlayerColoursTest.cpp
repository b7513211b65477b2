/*
 * Checks how the players' colours are found on disk, divided among the players and painted onto a
 * frame. The loader accepts a folder, an archive or a loose palette file and reports where the
 * colours came from. The tests write small files with different contents into a temporary folder,
 * so the colours returned tell which file was read. Drawing is then compared with the same frame
 * drawn without a player.
 */
#include "imaging/PlayerColours.h"

#include <gtest/gtest.h>

#include "imaging/GameDrawing.h"
#include "model/ToolError.h"
#include "support/LodBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::imaging {
namespace {

using testing::LodArchiveBytes;
using testing::TempDir;
using testing::TestGamePalette;

// The bytes must not be more than a GamePalette holds, as std::copy does not check the target;
// missing ones would stay 0.
GamePalette Palette(const std::vector<std::uint8_t>& bytes) {
    GamePalette p{};
    std::copy(bytes.begin(), bytes.end(), p.begin());
    return p;
}

// A palette of 768 bytes, every byte `value`.
std::vector<std::uint8_t> Flat(std::uint8_t value) { return std::vector<std::uint8_t>(GamePaletteBytes, value); }

TEST(PlayersPalette, FoundWhereverTheUserPoints) {
    TempDir dir;
    const std::vector<std::uint8_t> test = TestGamePalette();
    // A Data folder: the archives by name, the first that holds PLAYERS.PAL wins.
    dir.Write("Data/H3ab_bmp.lod", LodArchiveBytes({{"OTHER.TXT", {'x'}}}));
    // The first archive by name has no such entry, so the search must go on to this one. The
    // lower-case entry and upper-case extension show that case does not matter, and H3sprite.lod
    // holds other colours so that reading too far would show.
    dir.Write("Data/h3bitmap.LOD", LodArchiveBytes({{"players.pal", test}}));
    dir.Write("Data/H3sprite.lod", LodArchiveBytes({{"PLAYERS.PAL", Flat(9)}}));
    dir.Write("Data/readme.txt", {'r'});
    // A mod's folder with a loose one, which comes before its archives.
    dir.Write("Mod/Players.pal", Flat(1));
    dir.Write("Mod/mod.lod", LodArchiveBytes({{"PLAYERS.PAL", Flat(2)}}));
    // A file pointed at directly is read as a palette whatever its extension.
    dir.Write("any.act", Flat(3));
    struct Case {
        std::string place;
        std::vector<std::uint8_t> colours;
        // Only the end is compared, since the temporary folder's path differs from run to run. For
        // an archive it is the file name with the entry, spelt as in the archive, in brackets.
        std::string from;  // the end of it
    };
    const Case cases[] = {
        {"Data", test, "h3bitmap.LOD (players.pal)"},
        {"", test, "h3bitmap.LOD (players.pal)"},  // the game's folder: its Data folder
        {"Data/H3sprite.lod", Flat(9), "H3sprite.lod (PLAYERS.PAL)"},
        {"Mod", Flat(1), "Players.pal"},
        {"Mod/mod.lod", Flat(2), "mod.lod (PLAYERS.PAL)"},
        {"any.act", Flat(3), "any.act"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        // An empty place gives the temporary folder itself, which holds neither a palette nor an
        // archive, so the loader has to go down into Data.
        const PlayersPalette found = LoadPlayersPalette(dir.path() / c.place);
        EXPECT_EQ(found.colours, Palette(c.colours));
        EXPECT_TRUE(found.from.ends_with(c.from)) << found.from;
    }
}

TEST(PlayersPalette, RefusalsSayWhatIsWrong) {
    TempDir dir;
    dir.Write("empty/readme.txt", {'r'});
    dir.Write("short.pal", std::vector<std::uint8_t>(767, 0));
    dir.Write("long.pal", std::vector<std::uint8_t>(1024, 0));
    dir.Write("none.lod", LodArchiveBytes({{"OTHER.TXT", {'x'}}}));
    // An entry inside an archive must pass the same size check as a loose file.
    dir.Write("small.lod", LodArchiveBytes({{"PLAYERS.PAL", {1, 2, 3}}}));
    std::vector<std::uint8_t> damaged = LodArchiveBytes({{"PLAYERS.PAL", TestGamePalette()}});
    // Losing the tail leaves the archive's list of entries readable, but the one entry it names
    // now reaches past the end of the file.
    damaged.resize(damaged.size() - 10);
    dir.Write("damaged.lod", damaged);
    dir.Write("onlydamaged/a.lod", damaged);
    struct Case {
        std::string place;
        std::string message;  // a part of it
        std::string detail;   // the end of it
    };
    const Case cases[] = {
        {"missing", "File not found", "missing"},
        {"empty", "There is no PLAYERS.PAL in the folder, nor in a .lod archive in it. The players' colours come from",
         "empty"},
        {"short.pal", "a palette file has 768 bytes (256 colours as red, green, blue); this one has 767", "short.pal"},
        {"long.pal", "this one has more", "long.pal"},
        {"none.lod", "The archive holds no PLAYERS.PAL", "none.lod"},
        {"small.lod", "this one has 3", "small.lod (PLAYERS.PAL)"},
        {"damaged.lod", "entry \"PLAYERS.PAL\" (number 1 of the archive) runs past the end of the file", "damaged.lod"},
        // In a folder, a damaged archive is reported when no other one holds the colours.
        {"onlydamaged", "entry \"PLAYERS.PAL\" (number 1 of the archive) runs past the end of the file", "a.lod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        try {
            LoadPlayersPalette(dir.path() / c.place);
            // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test.
            ADD_FAILURE() << "found";
        } catch (const ToolError& e) {
            EXPECT_NE(e.text().find(c.message), std::string::npos) << e.text();
            EXPECT_TRUE(e.detail().ends_with(c.detail)) << e.detail();
        }
    }
    // A damaged archive beside a sound one is passed over.
    dir.Write("onlydamaged/b.lod", LodArchiveBytes({{"PLAYERS.PAL", Flat(5)}}));
    // The damaged a.lod is met first by name, so its error has to be held back until the other
    // archives have been tried.
    EXPECT_EQ(LoadPlayersPalette(dir.path() / "onlydamaged").colours, Palette(Flat(5)));
}

TEST(PlayerColours, EachPlayerHasItsOwn32Entries) {
    const GamePalette players = Palette(TestGamePalette());
    for (int player = 1; player <= PlayerCount; ++player) {
        SCOPED_TRACE(player);
        const PlayerColours colours = ColoursOfPlayer(players, player);
        for (int i = 0; i < PlayerColourCount; ++i) {
            // Player 4 owns entries 96 to 127. For i = 4 that is entry 100, which the test palette
            // fills with (100, 155, 188), as 700 wraps to 188 in a byte.
            const int entry = (player - 1) * 32 + i;
            EXPECT_EQ(colours[static_cast<std::size_t>(i)],
                      OpaqueRgb(static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(255 - entry),
                                static_cast<std::uint8_t>(entry * 7)));
        }
    }
}

TEST(PlayerColours, DrawnOnEntries224To255Only) {
    // One pixel of every index over a grey background.
    IndexedImage frame(256, 1);
    for (int i = 0; i < 256; ++i) {
        frame.at(i, 0) = static_cast<std::uint8_t>(i);
        // Blue rises while red falls, so no two indices share a colour and a mix-up of entries
        // cannot go unnoticed.
        frame.palette[4 * i] = static_cast<std::uint8_t>(i);  // blue
        frame.palette[4 * i + 1] = 17;
        frame.palette[4 * i + 2] = static_cast<std::uint8_t>(255 - i);
    }
    const ArgbImage background(256, 1, OpaqueRgb(90, 90, 90));
    GameDrawOptions plain;
    // The reference is drawn by the same function, so the test need not know how the low indices
    // are painted over the background.
    const ArgbImage before = DrawnAsGame(frame, plain, background);
    const GamePalette players = Palette(TestGamePalette());
    // The first, a middle and the last player, which covers both ends of the palette.
    for (int player : {1, 4, 8}) {
        SCOPED_TRACE(player);
        GameDrawOptions options;
        options.playerColours = ColoursOfPlayer(players, player);
        const ArgbImage drawn = DrawnAsGame(frame, options, background);
        for (int i = 0; i < 256; ++i) {
            // Below 224 nothing may change; from there on index 224 takes the player's colour 0
            // and index 255 takes colour 31.
            if (i < FirstPlayerEntry)
                EXPECT_EQ(drawn.at(i, 0), before.at(i, 0)) << "index " << i;
            else
                EXPECT_EQ(drawn.at(i, 0), (*options.playerColours)[static_cast<std::size_t>(i - FirstPlayerEntry)])
                    << "index " << i;
        }
    }
}

}  // namespace
}  // namespace spriteloom::imaging
