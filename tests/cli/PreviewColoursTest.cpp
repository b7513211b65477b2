// `spriteloom-cli preview` in the game's colours: a player's colours from the game's data, and
// the palette cycling of water, lava and rivers.
#include <gtest/gtest.h>

#include "InfoExtractCli.h"
#include "compiler/PreviewGif.h"
#include "compiler/SpritePreview.h"
#include "imaging/PlayerColours.h"
#include "support/BmpBuilder.h"
#include "support/GifDecode.h"
#include "support/LodBuilder.h"

namespace spriteloom::testing {
namespace {

// One frame of 32 x 8 holding every index from 8 to 255 (the indices below 8 as 8): row y,
// column x is index 32 y + x.
imaging::IndexedImage EveryIndex() {
    // The 32 x 8 pixels are exactly the 256 palette indices, so a test finds index i at column i %
    // 32, row i / 32: index 40 lies at column 8, row 1. The first eight pixels repeat index 8,
    // which is why the tests' loops start at 8.
    imaging::IndexedImage image = MakeImage(32, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 32; ++x) image.at(x, y) = static_cast<std::uint8_t>(std::max(8, 32 * y + x));
    }
    return image;
}

// Compiles that image as the only frame of the only group, with no settings changed. The caller
// picks the DEF's name because a bare --cycle goes by it.
compiler::CompileResult CompileEveryIndex(const TempDir& dir, const std::string& name) {
    return CompileFrames(dir / "src", {{{"tile.bmp", EveryIndex()}}}, name, [](model::Workspace&) {});
}

imaging::Argb Colour(const imaging::BmpPalette& palette, int index) {
    return imaging::PaletteColour(palette, static_cast<std::uint8_t>(index));
}

// Runs the preview for the first, a middle and the last player, and compares each pixel with the
// frame's own palette below 224 and with the player's block of PLAYERS.PAL from 224 on.
TEST(PreviewColours, APlayersColoursOnEntries224To255Only) {
    TempDir dir;
    const compiler::CompileResult def = CompileEveryIndex(dir, "flag.def");
    ASSERT_TRUE(def.written);
    const std::vector<std::uint8_t> players = TestGamePalette();
    // The palette is the archive's second entry, so it has to be found by its name, not by being
    // first.
    dir.Write("Data/H3bitmap.lod", LodArchiveBytes({{"OTHER.TXT", {'x'}}, {"PLAYERS.PAL", players}}));
    const imaging::BmpPalette palette = EveryIndex().palette;
    for (int player : {1, 3, 8}) {
        SCOPED_TRACE(player);
        const ProgramRun run = RunCli({"preview", def.path.string(), "-o", (dir / "out.gif").string(), "--game-data",
                                       (dir / "Data").string(), "--player", std::to_string(player)},
                                      dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("player " + std::to_string(player) + "'s colours"), std::string::npos) << run.out;
        const DecodedGif gif = DecodeGif(ReadBytes(dir / "out.gif"));
        ASSERT_EQ(gif.frames.size(), 1u);
        for (int index = 8; index < 256; ++index) {
            const imaging::Argb shown = gif.frames[0].at(index % 32, index / 32);
            if (index < 224) {
                EXPECT_EQ(shown, Colour(palette, index)) << "index " << index;
            } else {
                // Entry index - 224 of the player's 32 in PLAYERS.PAL.
                const std::size_t at = static_cast<std::size_t>((player - 1) * 32 + index - 224) * 3;
                // Each player has 32 entries of three bytes. For player 3 and index 230, at is (2
                // * 32 + 6) * 3 = 210, so bytes 210 to 212 are the colour; player 8 at index 255
                // ends on byte 767.
                EXPECT_EQ(shown, imaging::OpaqueRgb(players[at], players[at + 1], players[at + 2])) << "index " << index;
            }
        }
    }
}

TEST(PreviewColours, CyclingWritesOneGifFramePerTick) {
    TempDir dir;
    const compiler::CompileResult def = CompileEveryIndex(dir, "WATRTL.def");
    ASSERT_TRUE(def.written);
    const imaging::BmpPalette palette = EveryIndex().palette;
    struct Case {
        std::string option;
        std::vector<imaging::CycleRange> ranges;
    };
    // The water ranges cover 229 to 240 and 242 to 253, so entry 241 between them must stay still.
    // The second case names lava for the same DEF: the option wins over the name, and only 246 to
    // 254 move.
    const Case cases[] = {
        {"--cycle", {{229, 12}, {242, 12}}},  // from the DEF's name
        {"--cycle=lava", {{246, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const ProgramRun run = RunCli({"preview", def.path.string(), "-o", (dir / "out.gif").string(), c.option}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const DecodedGif gif = DecodeGif(ReadBytes(dir / "out.gif"));
        // Taking the first range's length is enough only while all ranges of a case are equally
        // long; with different lengths a whole turn would take their least common multiple.
        const std::size_t period = static_cast<std::size_t>(c.ranges.front().length);
        ASSERT_EQ(gif.frames.size(), period);  // one whole turn of the one frame
        EXPECT_EQ(gif.delays, std::vector<int>(period, 18));
        for (std::size_t k = 0; k < period; ++k) {
            for (int index = 8; index < 256; ++index) {
                // The colour shown at an entry is the one k places below it in its range.
                int from = index;
                // An index outside every range keeps from == index and so its own colour. Inside,
                // the length is added before the last % because C++ keeps the sign of a negative
                // remainder: for start 229, length 12, tick 3 and index 230, (1 - 3 + 12) % 12 =
                // 10, so entry 239 is shown.
                for (const imaging::CycleRange& r : c.ranges) {
                    if (index >= r.start && index < r.start + r.length)
                        from = r.start + (index - r.start - static_cast<int>(k) % r.length + r.length) % r.length;
                }
                EXPECT_EQ(gif.frames[k].at(index % 32, index / 32), Colour(palette, from))
                    << "tick " << k << ", index " << index;
            }
        }
    }
}

TEST(PreviewColours, RefusalsSayWhereToPoint) {
    TempDir dir;
    const compiler::CompileResult def = CompileEveryIndex(dir, "flag.def");
    ASSERT_TRUE(def.written);
    std::vector<std::uint8_t> damaged = LodArchiveBytes({{"PLAYERS.PAL", TestGamePalette()}});
    // The palette alone takes 768 bytes, so an archive cut to 500 bytes cannot hold it whole.
    damaged.resize(500);
    const std::string lod = dir.Write("damaged.lod", damaged).string();
    const std::string gif = (dir / "out.gif").string();
    // GIF names that stand for the game's data the colours are read from (hard links).
    const auto goodLod = dir.Write("game/Data/colours.lod", LodArchiveBytes({{"PLAYERS.PAL", TestGamePalette()}}));
    const auto loosePal = dir.Write("game2/Data/PLAYERS.PAL", std::vector<std::uint8_t>(768, 7));
    // A hard link is a second name for the same file, so comparing path texts would not reveal
    // that writing the GIF overwrites the game's data.
    std::filesystem::create_hard_link(goodLod, dir / "lod.gif");
    std::filesystem::create_hard_link(loosePal, dir / "pal.gif");
    struct Case {
        std::vector<std::string> options;
        int exitCode;
        std::string message;
        std::string output = "";  // the GIF, when not out.gif
    };
    // Mistakes in the options themselves exit with 2, even when the archive named is the damaged
    // one; refusals that depend on the data, the DEF's name or a missing --game-data exit with 1.
    // The replacement cases reach the palette through an archive named directly, an archive in a
    // game folder and a loose file.
    const Case cases[] = {
        {{"--player", "2"}, 1, "--player needs the game's colours: give --game-data. The players' colours come from"},
        {{"--player", "9", "--game-data", lod}, 2, "--player"},
        {{"--game-data", lod}, 2, "--game-data requires --player"},
        {{"--player", "1", "--game-data", lod},
         1,
         "The archive is damaged: its entry \"PLAYERS.PAL\" (number 1 of the archive) runs past the end of the file"},
        {{"--player", "1", "--game-data", (dir / "src").string()}, 1, "There is no PLAYERS.PAL in the folder"},
        {{"--player", "1", "--game-data", goodLod.string()}, 1,
         "The GIF would replace the game's file it takes the players' colours from", (dir / "lod.gif").string()},
        {{"--player", "1", "--game-data", (dir / "game").string()}, 1,
         "The GIF would replace the game's file it takes the players' colours from", (dir / "lod.gif").string()},
        {{"--player", "1", "--game-data", (dir / "game2").string()}, 1,
         "The GIF would replace the game's file it takes the players' colours from", (dir / "pal.gif").string()},
        {{"--cycle"}, 1, "The DEF's name does not tell which palette entries cycle"},
        {{"--cycle=sea"}, 2, "'sea' is not water, lava, clear-river, mud-river, lava-river or none"},
    };
    for (const Case& c : cases) {
        // The leading :: is needed: within spriteloom::testing, a plain testing would mean that
        // namespace, not GoogleTest's.
        SCOPED_TRACE(::testing::PrintToString(c.options));
        std::vector<std::string> args = {"preview", def.path.string(), "-o", c.output.empty() ? gif : c.output};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // Taken anew for each case, after the DEF, archives and links exist, so a difference can
        // only come from this run.
        const auto before = dir.Snapshot();
        const ProgramRun run = RunCli(args, dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(dir.Snapshot(), before) << "nothing written";
    }
}

}  // namespace
}  // namespace spriteloom::testing
