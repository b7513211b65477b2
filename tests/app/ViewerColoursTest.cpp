// The viewer in the game's colours: a player's colours from the game's data, the palette cycling
// of water, lava and rivers, and a creature on its battlefield hex. The last tests render the
// viewer into build/windows/*.png, so that a person can look at it.
#include <gtest/gtest.h>

#include <QSettings>
#include <cmath>

#include "app/ViewerFixture.h"
#include "compiler/SpritePreview.h"
#include "imaging/Battlefield.h"
#include "imaging/PlayerColours.h"
#include "support/GifDecode.h"
#include "support/LodBuilder.h"

namespace spriteloom::testing {
namespace {

using namespace std::chrono_literals;

// One frame of 32 x 8 holding every index from 8 to 255 (the indices below 8 as 8): row y,
// column x is index 32 y + x.
imaging::IndexedImage EveryIndex() {
    imaging::IndexedImage image = MakeImage(32, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 32; ++x) image.at(x, y) = static_cast<std::uint8_t>(std::max(8, 32 * y + x));
    }
    return image;
}

imaging::Argb Colour(const imaging::BmpPalette& palette, int index) {
    return imaging::PaletteColour(palette, static_cast<std::uint8_t>(index));
}

QRgb Pixel(const app::ViewerWindow& viewer, int x, int y) {
    const QImage* picture = viewer.Picture();
    EXPECT_NE(picture, nullptr);
    return picture ? picture->pixel(x, y) : 0;
}

// The viewer with nothing remembered of the game's colours before the test, nor after it.
class ViewerColoursTest : public ViewerTest {
protected:
    static void Forget() {
        App();
        QSettings settings;
        settings.remove("viewer");
        settings.sync();
    }
    static void SetUpTestSuite() { Forget(); }
    void TearDown() override { Forget(); }

    // One group of `images`, compiled as "Create Def File" would into `defName`.
    void MakeList(const std::vector<imaging::IndexedImage>& images, const std::string& defName) {
        model::Workspace& ws = form.workspace();
        for (std::size_t i = 0; i < images.size(); ++i)
            ws.frames.Append(dir.Write("frames/f" + std::to_string(i) + ".bmp", BmpBytes(images[i])).string());
        ws.frames.AddSeparator();
        ws.settings.defFile.text = (dir / defName).string();
        form.Redraw();
        QApplication::processEvents();
        viewer.Refresh();
    }

    std::filesystem::path WriteGameData() {
        return dir.Write("Data/H3bitmap.lod", LodArchiveBytes({{"OTHER.TXT", {'x'}}, {"PLAYERS.PAL", TestGamePalette()}}));
    }
};

TEST_F(ViewerColoursTest, APlayersColoursOnEntries224To255Only) {
    MakeList({EveryIndex()}, "flag.def");
    const imaging::BmpPalette palette = EveryIndex().palette;
    ASSERT_EQ(viewer.DecodedFrames().size(), 1u);
    ASSERT_EQ(Pixel(viewer, 0, 7), Colour(palette, 224)) << "as in the DEF at first";
    ASSERT_TRUE(viewer.SetGameData(QString::fromStdString(WriteGameData().parent_path().string())));
    const std::vector<std::uint8_t> players = TestGamePalette();
    for (int player : {2, 8}) {
        SCOPED_TRACE(player);
        viewer.SetPlayer(player);
        EXPECT_EQ(Child<QComboBox>("PlayerBox")->currentIndex(), player);
        for (int index = 8; index < 256; ++index) {
            const QRgb shown = Pixel(viewer, index % 32, index / 32);
            if (index < 224) {
                EXPECT_EQ(shown, Colour(palette, index)) << "index " << index;
            } else {
                const std::size_t at = static_cast<std::size_t>((player - 1) * 32 + index - 224) * 3;
                EXPECT_EQ(shown, imaging::OpaqueRgb(players[at], players[at + 1], players[at + 2])) << "index " << index;
            }
        }
    }
    EXPECT_NE(viewer.StatusText().indexOf("player 8"), -1) << viewer.StatusText().toStdString();

    // The choice and the place are remembered by the next viewer.
    app::ViewerWindow next(prompter, picker, clock);
    EXPECT_EQ(next.player(), 8);
    EXPECT_TRUE(next.HasPlayersColours());
    EXPECT_EQ(next.gameData(), QString::fromStdString((dir / "Data").string()));

    // "As in the DEF" puts the DEF's colours back.
    viewer.SetPlayer(0);
    EXPECT_EQ(Pixel(viewer, 0, 7), Colour(palette, 224));
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(ViewerColoursTest, WithoutGameDataThePlayerChoiceSaysWhereToPointIt) {
    MakeList({EveryIndex()}, "flag.def");
    QComboBox* box = Child<QComboBox>("PlayerBox");
    box->activated(3);  // "Player 3"
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_NE(prompter.calls[0].text.find("point Spriteloom at the game's Data folder"), std::string::npos)
        << prompter.calls[0].text;
    EXPECT_NE(prompter.calls[0].text.find("\"Game data folder...\""), std::string::npos);
    EXPECT_EQ(viewer.player(), 0);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_NE(box->toolTip().indexOf("PLAYERS.PAL"), -1);

    // A folder without the colours is reported and changes nothing.
    prompter.calls.clear();
    picker.Folder((dir / "frames").string());
    box->activated(9);  // "Game data folder..."
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_NE(prompter.calls[0].text.find("There is no PLAYERS.PAL in the folder"), std::string::npos);
    EXPECT_FALSE(viewer.HasPlayersColours());
    EXPECT_EQ(box->currentIndex(), 0);

    // A damaged archive is refused naming the entry.
    prompter.calls.clear();
    std::vector<std::uint8_t> damaged = LodArchiveBytes({{"PLAYERS.PAL", TestGamePalette()}});
    damaged.resize(300);
    picker.Open({dir.Write("damaged.lod", damaged).string()});
    box->activated(10);  // "Game archive or palette file..."
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_NE(prompter.calls[0].text.find("entry \"PLAYERS.PAL\" (number 1 of the archive) runs past the end"),
              std::string::npos)
        << prompter.calls[0].text;
    EXPECT_FALSE(viewer.HasPlayersColours());

    // Pointed at the game's data, the first player's colours show.
    prompter.calls.clear();
    picker.Folder((WriteGameData().parent_path()).string());
    box->activated(9);
    EXPECT_TRUE(prompter.calls.empty());
    EXPECT_TRUE(viewer.HasPlayersColours());
    EXPECT_EQ(viewer.player(), 1);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_NE(box->toolTip().indexOf("H3bitmap.lod (PLAYERS.PAL)"), -1) << box->toolTip().toStdString();
}

TEST_F(ViewerColoursTest, WaterCyclesWhileItPlaysAndStepsWithTheFrames) {
    MakeList({EveryIndex()}, "WATRTL.def");
    const imaging::BmpPalette palette = EveryIndex().palette;
    EXPECT_EQ(viewer.cycle(), imaging::CycleSet::Water) << "picked from the DEF's name";
    EXPECT_EQ(Child<QComboBox>("CycleBox")->currentText(), "Water (WATRTL)");
    // Entry e shows the colour of the entry k places below it in its range, after k ticks.
    const auto expectTicks = [&](long long k) {
        EXPECT_EQ(viewer.cycleTicks(), k);
        for (int index = 8; index < 256; ++index) {
            int from = index;
            for (const imaging::CycleRange& r : imaging::RangesOf(imaging::CycleSet::Water)) {
                if (index >= r.start && index < r.start + r.length)
                    from = r.start + static_cast<int>(((index - r.start - k) % r.length + r.length) % r.length);
            }
            ASSERT_EQ(Pixel(viewer, index % 32, index / 32), Colour(palette, from)) << "tick " << k << ", index " << index;
        }
    };
    expectTicks(0);
    viewer.TogglePlay();
    clock.Advance(179ms);
    viewer.Tick();
    expectTicks(0);
    clock.Advance(1ms);
    viewer.Tick();
    expectTicks(1);
    clock.Advance(180ms * 4);
    viewer.Tick();
    expectTicks(5);
    viewer.TogglePlay();  // paused: the cycle stays
    clock.Advance(1000ms);
    viewer.Tick();
    expectTicks(5);
    viewer.Next();
    expectTicks(6);
    viewer.Previous();
    viewer.Previous();
    expectTicks(4);

    // By hand: lava's range; "No cycling" leaves the palette as it is.
    Child<QComboBox>("CycleBox")->activated(2);
    EXPECT_EQ(viewer.cycle(), imaging::CycleSet::Lava);
    viewer.Next();
    EXPECT_EQ(Pixel(viewer, 247 % 32, 247 / 32), Colour(palette, 246));
    EXPECT_EQ(Pixel(viewer, 229 % 32, 229 / 32), Colour(palette, 229));
    Child<QComboBox>("CycleBox")->activated(0);
    viewer.Next();
    EXPECT_EQ(viewer.cycle(), imaging::CycleSet::None);
    EXPECT_EQ(Pixel(viewer, 247 % 32, 247 / 32), Colour(palette, 247));

    // Another DEF's name picks again.
    form.workspace().settings.defFile.text = (dir / "CLRRVR.def").string();
    viewer.Refresh();
    EXPECT_EQ(viewer.cycle(), imaging::CycleSet::ClearRiver);
    form.workspace().settings.defFile.text = (dir / "grass.def").string();
    viewer.Refresh();
    EXPECT_EQ(viewer.cycle(), imaging::CycleSet::None);
}

TEST_F(ViewerColoursTest, TheGifHasThePlayersColoursAndOneFramePerTick) {
    MakeList({EveryIndex()}, "WATRTL.def");
    ASSERT_TRUE(viewer.SetGameData(QString::fromStdString(WriteGameData().string())));
    viewer.SetPlayer(4);
    viewer.Next();  // the GIF's cycle starts from its beginning all the same
    picker.Save((dir / "water.gif").string());
    viewer.ExportGif();
    ASSERT_TRUE(prompter.calls.empty());
    const DecodedGif gif = DecodeGif(ReadBytes(dir / "water.gif"));
    ASSERT_EQ(gif.frames.size(), 12u);
    EXPECT_EQ(gif.delays, std::vector<int>(12, 18));
    compiler::PreviewLook look = viewer.look();
    for (int k = 0; k < 12; ++k) {
        look.drawing.cycleTicks = k;
        const imaging::ArgbImage background = imaging::DrawBackground(look.background, 32, 8);
        EXPECT_TRUE(gif.frames[static_cast<std::size_t>(k)] == compiler::DrawPreviewFrame(viewer.DecodedFrames()[0], look, background))
            << "tick " << k;
    }
    // Player 4's colour of entry 224 stands at 224, outside the water's ranges.
    const std::vector<std::uint8_t> players = TestGamePalette();
    EXPECT_EQ(gif.frames[5].at(0, 7), imaging::OpaqueRgb(players[96 * 3], players[96 * 3 + 1], players[96 * 3 + 2]));
}

// A creature of a 450 x 400 canvas standing on its hex: an ellipse over (196, 251), the hex's
// middle, with a shadow at its feet.
imaging::IndexedImage CreatureOnItsHex() {
    imaging::IndexedImage image = MakeImage(450, 400);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 450; ++x) {
            const double bx = (x - 200) / 34.0, by = (y - 190) / 62.0;
            const double sx = (x - 205) / 40.0, sy = (y - 252) / 10.0;
            if (bx * bx + by * by <= 1)
                image.at(x, y) = static_cast<std::uint8_t>(40 + (x + y) % 60);
            else if (sx * sx + sy * sy <= 1)
                image.at(x, y) = 4;  // the half shadow
        }
    }
    return image;
}

TEST_F(ViewerColoursTest, ACreatureDefShowsItsHex) {
    // Not a creature: no box.
    MakeList({EveryIndex()}, "flag.def");
    EXPECT_FALSE(Child<QCheckBox>("BattlefieldBox")->isEnabled());
    viewer.SetBattlefield(true, false, false);
    EXPECT_TRUE(viewer.canvas().hexes().empty());

    form.workspace().settings.UserPick(model::Combo::DefType, model::kFormatsMonsters);
    form.Redraw();
    viewer.Refresh();
    EXPECT_TRUE(Child<QCheckBox>("BattlefieldBox")->isEnabled());
    struct Case {
        bool twoHexes, facingLeft;
        std::vector<int> lefts;  // of the creature's hexes, in the picture (32 wide)
    };
    // The picture here is 32 pixels wide: mirrored, a hex at x goes to 32 - x - 44.
    const Case cases[] = {
        {false, false, {174}},
        {true, false, {174, 218}},
        {false, true, {-186}},
        {true, true, {-186, -230}},
    };
    for (const Case& c : cases) {
        Child<QCheckBox>("BattlefieldBox")->setChecked(false);
        Child<QCheckBox>("TwoHexBox")->setChecked(c.twoHexes);
        Child<QCheckBox>("FacingLeftBox")->setChecked(c.facingLeft);
        Child<QCheckBox>("BattlefieldBox")->setChecked(true);
        ASSERT_EQ(viewer.canvas().hexes().size(), c.lefts.size());
        for (std::size_t i = 0; i < c.lefts.size(); ++i) {
            const QRect box = viewer.canvas().hexes()[i].boundingRect();
            EXPECT_EQ(box, QRect(c.lefts[i], 225, 45, 53)) << i;  // QPolygon's box holds its last pixels
        }
        EXPECT_EQ(viewer.canvas().mirrored(), c.facingLeft);
        EXPECT_FALSE(viewer.canvas().grid().empty());
    }
    Child<QCheckBox>("BattlefieldBox")->setChecked(false);
    EXPECT_TRUE(viewer.canvas().hexes().empty());
    EXPECT_FALSE(viewer.canvas().mirrored());
}

// ---- Pictures to look at ---------------------------------------------------------------------

// Player colours of the eye: each player's 32 entries a ramp of one hue.
std::vector<std::uint8_t> RampPlayersPalette() {
    const int hues[8][3] = {{255, 0, 0}, {40, 80, 255}, {200, 170, 110}, {0, 170, 0},
                            {255, 140, 0}, {150, 0, 190}, {0, 170, 170}, {255, 110, 190}};
    std::vector<std::uint8_t> out;
    for (const auto& hue : hues) {
        for (int i = 0; i < 32; ++i) {
            for (int c = 0; c < 3; ++c) out.push_back(static_cast<std::uint8_t>(hue[c] * (25 + 75 * i / 31) / 100));
        }
    }
    return out;
}

TEST_F(ViewerColoursTest, PictureAFlagInPlayer2sColours) {
    // A banner on a pole: the cloth in entries 224-255 from top to bottom, the pole in 30.
    imaging::IndexedImage flag = MakeImage(64, 64);
    for (int y = 4; y < 60; ++y) flag.at(8, y) = flag.at(9, y) = 30;
    for (int y = 6; y < 38; ++y) {
        for (int x = 10; x < 56 - (y % 8); ++x) flag.at(x, y) = static_cast<std::uint8_t>(224 + (y - 6));
    }
    MakeList({flag}, "flag.def");
    ASSERT_TRUE(viewer.SetGameData(QString::fromStdString(dir.Write("PLAYERS.PAL", RampPlayersPalette()).string())));
    viewer.SetPlayer(2);
    viewer.SetZoom(4);
    viewer.resize(1000, 640);
    SaveWindowPicture(viewer, "ViewerWindow-player-2");
}

TEST_F(ViewerColoursTest, PictureAWaterTileCycling) {
    // A 32 x 32 tile of waves in the water's two ranges, on a blue palette.
    imaging::IndexedImage tile = MakeImage(32, 32);
    for (int i = 229; i < 254; ++i) {
        const int k = (i < 242 ? i - 229 : i - 242);
        tile.palette[4 * i] = static_cast<std::uint8_t>(150 + 8 * k);      // blue
        tile.palette[4 * i + 1] = static_cast<std::uint8_t>(60 + 10 * k);  // green
        tile.palette[4 * i + 2] = static_cast<std::uint8_t>(10 + 6 * k);   // red
    }
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            tile.at(x, y) = static_cast<std::uint8_t>(y < 16 ? 229 + (x + y) % 12 : 242 + (x + 2 * y) % 12);
    }
    MakeList({tile}, "WATRTL.def");
    viewer.SetZoom(8);
    viewer.TogglePlay();
    clock.Advance(180ms * 3);
    viewer.Tick();
    ASSERT_EQ(viewer.cycleTicks(), 3);
    viewer.resize(1000, 640);
    SaveWindowPicture(viewer, "ViewerWindow-water-cycling");
}

TEST_F(ViewerColoursTest, PictureACreatureOnItsHex) {
    form.workspace().settings.UserPick(model::Combo::DefType, model::kFormatsMonsters);
    MakeList({CreatureOnItsHex()}, "creature.def");
    viewer.SetBattlefield(true, true, false);
    viewer.resize(1100, 720);
    viewer.SetZoom(1);
    SaveWindowPicture(viewer, "ViewerWindow-creature-hex");
    viewer.SetBattlefield(true, true, true);
    SaveWindowPicture(viewer, "ViewerWindow-creature-hex-left");
}

}  // namespace
}  // namespace spriteloom::testing
