// The viewer window, offscreen: what the compile will make of the main window's list, DEF files
// opened from disk, playback on a fake clock, and the GIF export.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include "app/ViewerFixture.h"
#include "cli/InfoExtractCli.h"
#include "compiler/PreviewGif.h"
#include "compiler/SpritePreview.h"
#include "support/GifDecode.h"

namespace spriteloom::testing {
namespace {

using namespace std::chrono_literals;

// The frames as a test compares them: head and canvas.
void ExpectSameFrames(const std::vector<compiler::PreviewFrame>& shown, const std::vector<compiler::PreviewFrame>& made) {
    // The fatal check leaves only this helper, not the calling test, and it keeps the loop below
    // from indexing past the end of the shorter vector.
    ASSERT_EQ(shown.size(), made.size());
    for (std::size_t f = 0; f < made.size(); ++f) {
        EXPECT_EQ(shown[f].name, made[f].name) << f;
        EXPECT_EQ(shown[f].head, made[f].head) << f;
        // Compared as a bool, so a mismatch names the frame by its one-based number instead of
        // printing a whole image.
        EXPECT_TRUE(shown[f].canvas == made[f].canvas) << "frame " << f + 1;
    }
}

// The fixture closes each group with a separator, so {3, 2} makes entries 0 to 2 (frames), 3
// (separator), 4 and 5 (frames) and 6 (separator). Entry numbers therefore run ahead of frame
// numbers from the second group on.
TEST_F(ViewerTest, ShowsTheGroupOfTheListsSelectionAsTheCompileWillMakeIt) {
    MakeList({3, 2});
    Select(4);  // the first frame of group 2
    EXPECT_TRUE(viewer.ShowingFrameList());
    EXPECT_EQ(viewer.group(), 1);
    // The expected frames come from a separate compile preview of the same workspace, so the
    // viewer is held to the compile's result and not to stored pictures.
    ExpectSameFrames(viewer.DecodedFrames(), compiler::CompilePreview(form.workspace()).GroupFrames(1));
    EXPECT_EQ(form.workspace().frames.size(), 7) << "the list is left as it is";

    auto* groups = Child<QListWidget>("GroupList");
    ASSERT_EQ(groups->count(), 2);
    EXPECT_EQ(groups->item(0)->text().toStdString(), "Group 1: id 0 (3 frames)");
    EXPECT_EQ(groups->currentRow(), 1);
    EXPECT_EQ(Child<QTableWidget>("FrameTable")->rowCount(), 2);

    // A separator belongs to the group it closes.
    Select(3);
    EXPECT_EQ(viewer.group(), 0);
    // The viewer's own pick holds until the list's selection moves to another group.
    groups->setCurrentRow(1);
    EXPECT_EQ(viewer.group(), 1);
    // Entry 1 lies in the same group as entry 3, selected before, so the list's group has not
    // moved and the pick of group 1 stands. Entry 5 then moves the list to group 1, which is
    // already shown, and entry 0 moves it back, which finally overrides the pick.
    Select(1);
    EXPECT_EQ(viewer.group(), 1);
    Select(5);
    EXPECT_EQ(viewer.group(), 1);
    Select(0);
    EXPECT_EQ(viewer.group(), 0);
}

TEST_F(ViewerTest, FollowsTheListAndTheSettingsAndMakesTheFramesOncePerChange) {
    MakeList({2, 2});
    Select(0);
    // Building the list and selecting in it have already made groups, so the checks below compare
    // with this count and not with zero.
    const int made = viewer.groupsMade();
    const auto plain = viewer.DecodedFrames();

    // Repaints and selections inside the group make nothing again.
    for (int i = 0; i < 5; ++i) viewer.repaint();
    Select(1);
    EXPECT_EQ(viewer.groupsMade(), made);

    // "Generate Shadow " and the light border: the frames change, made once per change.
    Click("CB2");
    // Click lets the pending events run before it returns, so the viewer has already followed the
    // change here. Exactly one more also rules out a second making for the same click.
    EXPECT_EQ(viewer.groupsMade(), made + 1);
    EXPECT_FALSE(viewer.DecodedFrames()[0].canvas == plain[0].canvas) << "the shadow shows";
    ExpectSameFrames(viewer.DecodedFrames(), compiler::CompilePreview(form.workspace()).GroupFrames(0));

    // A mark with the light border on: only the marked frame gets it.
    const auto fives = [](const imaging::IndexedImage& image) {
        return std::count(image.pixels.begin(), image.pixels.end(), std::uint8_t{5});
    };
    // Taken after the shadow was switched on, so whatever the shadow adds is already in the
    // baseline and a later rise comes from the border alone.
    const auto fivesBefore = std::vector{fives(viewer.DecodedFrames()[0].canvas), fives(viewer.DecodedFrames()[1].canvas)};
    Click("CB3");
    // List entry 1 is the second frame of group 0, so the count must stay exact for frame 0 and
    // rise for frame 1.
    form.findChild<QListWidget*>("ListBox1")->item(1)->setCheckState(Qt::Checked);
    QApplication::processEvents();
    ExpectSameFrames(viewer.DecodedFrames(), compiler::CompilePreview(form.workspace()).GroupFrames(0));
    EXPECT_EQ(fives(viewer.DecodedFrames()[0].canvas), fivesBefore[0]);
    EXPECT_GT(fives(viewer.DecodedFrames()[1].canvas), fivesBefore[1] + 10);

    // Fields typed into: "Fixed Size:" crops the frames.
    Click("CB4");
    EXPECT_TRUE(viewer.DecodedFrames().empty()) << "a fixed size of 0 x 0 is refused";
    for (auto [edit, text] : {std::pair{"Edit1", "20"}, std::pair{"Edit2", "25"}}) {
        auto* field = form.findChild<QLineEdit*>(edit);
        // With the old text selected, the typed digits replace it; otherwise they would be added
        // to what the field already holds.
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    QApplication::processEvents();
    ASSERT_EQ(viewer.DecodedFrames().size(), 2u) << viewer.StatusText().toStdString();
    EXPECT_EQ(viewer.DecodedFrames()[0].head.fullWidth, 40u) << "the canvas is the first frame's own size";
    EXPECT_LE(viewer.DecodedFrames()[0].head.width, 20u);

    // A list the compile refuses is said so, in the status line.
    form.workspace().settings.fixedWidth.text = "abc";
    form.Redraw();
    QApplication::processEvents();
    EXPECT_TRUE(viewer.DecodedFrames().empty());
    EXPECT_EQ(viewer.StatusText().toStdString(), "'abc' is not a valid integer value (\"Fixed Size:\" X, the fixed width)");
    EXPECT_TRUE(prompter.calls.empty()) << "no message box: the viewer shows it";
}

TEST_F(ViewerTest, PlaysStepsAndDrawsEachFrameOnce) {
    MakeList({3});
    Select(0);
    const int drawn = viewer.framesDrawn();
    EXPECT_EQ(drawn, 1) << "the frame shown";
    EXPECT_FALSE(viewer.playback().playing());

    // The key presses below work as shortcuts, which answer only in the active window.
    Activate(viewer);
    QTest::keyClick(&viewer, Qt::Key_Space);
    EXPECT_TRUE(viewer.playback().playing());
    std::vector<int> order;
    for (int i = 0; i < 7; ++i) {
        // The frame is noted before the clock moves. At 10 fps each 100 ms step is one frame, so
        // seven notes give 0, 1, 2, 0, 1, 2, 0, and the seventh tick leaves frame 1, which the
        // status line counts as "Frame 2 of 3".
        order.push_back(viewer.playback().frame());
        clock.Advance(100ms);
        viewer.Tick();
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(viewer.framesDrawn(), 3) << "each frame drawn once, however often it is shown";
    EXPECT_EQ(viewer.StatusText().toStdString(), "Frame 2 of 3: f1.bmp.pcx  ·  playing, 10 fps, loop  ·  1x");

    QTest::keyClick(&viewer, Qt::Key_Space);
    EXPECT_FALSE(viewer.playback().playing());
    QTest::keyClick(&viewer, Qt::Key_End);
    EXPECT_EQ(viewer.playback().frame(), 2);
    QTest::keyClick(&viewer, Qt::Key_Right);
    EXPECT_EQ(viewer.playback().frame(), 0) << "looping goes round";
    QTest::keyClick(&viewer, Qt::Key_Left);
    EXPECT_EQ(viewer.playback().frame(), 2);
    QTest::keyClick(&viewer, Qt::Key_Home);
    EXPECT_EQ(viewer.playback().frame(), 0);

    // The keys work whatever has the focus in the viewer.
    for (const char* name : {"GroupList", "FrameTable"}) {
        QWidget* focus = Child<QWidget>(name);
        Activate(viewer);
        focus->setFocus();
        // Qt's own lists and tables use such keys to move their current item, so this shows that
        // playback gets them even when such a control has the focus. The round of End, Left, Space
        // twice and Home ends on frame 0, paused, ready for the next control.
        QTest::keyClick(focus, Qt::Key_End);
        EXPECT_EQ(viewer.playback().frame(), 2) << name;
        QTest::keyClick(focus, Qt::Key_Left);
        EXPECT_EQ(viewer.playback().frame(), 1) << name;
        QTest::keyClick(focus, Qt::Key_Space);
        EXPECT_TRUE(viewer.playback().playing()) << name;
        QTest::keyClick(focus, Qt::Key_Space);
        EXPECT_FALSE(viewer.playback().playing()) << name;
        QTest::keyClick(focus, Qt::Key_Home);
        EXPECT_EQ(viewer.playback().frame(), 0) << name;
    }

    // Once, at 30 fps: it stops on the last frame.
    Child<QCheckBox>("LoopBox")->click();
    Child<QSpinBox>("FpsBox")->setValue(30);
    Child<QPushButton>("PlayButton")->click();
    EXPECT_EQ(Child<QPushButton>("PlayButton")->text(), "Pause");
    // A frame at 30 fps lasts about 33.3 ms, so each 34 ms step passes one frame boundary. Two
    // steps reach frame 2, and the remaining three show that playback stays there with looping
    // off.
    for (int i = 0; i < 5; ++i) {
        clock.Advance(34ms);
        viewer.Tick();
    }
    EXPECT_EQ(viewer.playback().frame(), 2);
    EXPECT_FALSE(viewer.playback().playing());
    EXPECT_EQ(Child<QPushButton>("PlayButton")->text(), "Play");
    EXPECT_EQ(viewer.framesDrawn(), 3);
}

TEST_F(ViewerTest, TheLookChangesTheDrawingNotTheFrames) {
    MakeList({2});
    Click("CB2");
    Select(0);
    const int made = viewer.groupsMade();
    ASSERT_NE(viewer.Picture(), nullptr);
    // A copy of the frame, so that every look below is drawn from the same input, whatever the
    // viewer does meanwhile.
    const compiler::PreviewFrame frame = viewer.Frame(0);
    // Draws the frame a second time with the given look and compares it with the viewer's picture
    // pixel by pixel. The alpha bits of the viewer's pixel are set first, so only its colour
    // counts, while the expected pixel has to be opaque.
    const auto expect = [&](const compiler::PreviewLook& look) {
        const imaging::ArgbImage background =
            imaging::DrawBackground(look.background, frame.canvas.width, frame.canvas.height);
        const imaging::ArgbImage drawn = compiler::DrawPreviewFrame(frame, look, background);
        const QImage* picture = viewer.Picture();
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->width(), drawn.width);
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x)
                ASSERT_EQ(picture->pixel(x, y) | 0xFF000000u, drawn.at(x, y)) << x << ", " << y;
    };
    expect({});

    viewer.SetColourChooser([](QWidget*) { return QColor(10, 20, 30); });
    auto* background = Child<QComboBox>("BackgroundBox");
    QTest::mouseClick(background, Qt::LeftButton);  // the popup is not needed: activate the item
    background->setCurrentIndex(1);
    // Qt emits activated only when a user picks an item, not from setCurrentIndex, so the test has
    // to send it to set off the colour choice.
    emit background->activated(1);
    compiler::PreviewLook coloured;
    coloured.background.kind = imaging::GameBackground::Kind::Colour;
    coloured.background.colour = imaging::OpaqueRgb(10, 20, 30);
    expect(coloured);

    Child<QCheckBox>("OutlineBox")->click();
    coloured.drawing.selectionOutline = true;
    expect(coloured);
    EXPECT_EQ(viewer.groupsMade(), made);

    // A cancelled colour choice keeps the background.
    viewer.SetColourChooser([](QWidget*) { return std::nullopt; });
    // Item 1 is already current, but activating it again asks for a colour anew; the empty answer
    // stands for a cancelled dialog.
    emit background->activated(1);
    expect(coloured);
    // A picture behind the frames, chosen through the file chooser.
    QImage tile(3, 2, QImage::Format_RGB32);
    tile.fill(QColor(200, 100, 50));
    tile.save(QString::fromStdString((dir / "tile.png").string()));
    // The file chooser's answer is scripted before item 2 is activated, because the request is
    // made while that signal is handled.
    picker.Open({(dir / "tile.png").string()});
    emit background->activated(2);
    EXPECT_EQ(viewer.look().background.kind, imaging::GameBackground::Kind::Picture);
    EXPECT_EQ(viewer.look().background.picture.width, 3);

    Child<QComboBox>("ZoomBox")->setCurrentIndex(1);
    emit Child<QComboBox>("ZoomBox")->activated(1);
    EXPECT_EQ(viewer.findChild<app::ViewerCanvas*>("Canvas")->Scale(), 2.0);
    EXPECT_NE(viewer.StatusText().indexOf("2x"), -1);
}

// A group is read as its heads: a small DEF whose frames share one record too large to draw is
// refused from them at once (decoded, its ten frames would take 2.7 GB), and a group of large
// frames is decoded one frame at a time, as each is shown.
TEST_F(ViewerTest, AGroupIsCheckedFromItsHeadsAndDecodedAFrameAtATime) {
    // Builds a DEF in which only frame 0 carries a record and the others point to it by index 0,
    // so the file stays small however many frames it lists. Its pixels have the value 7, checked
    // at the end of the test.
    const auto shared = [](std::uint32_t width, std::uint32_t height, int frames) {
        testing::RecordGroup group;
        for (int i = 0; i < frames; ++i) {
            testing::RecordFrame frame{"f" + std::to_string(i) + ".pcx", {}, i == 0 ? -1 : 0};
            if (i == 0) frame.record = testing::SharedRowRecord(width, height, width, height, 7);
            group.frames.push_back(frame);
        }
        return testing::DefOfRecords({group}, width, height);
    };
    // Opening succeeds, since the file itself can be read; it is the group that is refused, which
    // leaves no frames and no picture but an explanation in the status line.
    ASSERT_TRUE(viewer.OpenDef(dir.Write("ten.def", shared(65535, 4096, 10))));
    EXPECT_TRUE(viewer.frames().empty());
    EXPECT_EQ(viewer.Picture(), nullptr);
    EXPECT_NE(viewer.StatusText().toStdString().find("more than the preview draws"), std::string::npos)
        << viewer.StatusText().toStdString();

    ASSERT_TRUE(viewer.OpenDef(dir.Write("many.def", shared(1024, 1024, 40))));
    ASSERT_EQ(viewer.frames().size(), 40u);
    for (const compiler::PreviewFrame& head : viewer.frames()) {
        EXPECT_EQ(head.head.fullWidth, 1024u);
        EXPECT_TRUE(head.canvas.pixels.empty()) << "not decoded with the group";
    }
    const int drawn = viewer.framesDrawn();
    viewer.Next();
    viewer.Next();
    // Both steps reach frames not shown before, so each adds one drawing; decoding ahead would not
    // change this count, but drawing ahead would.
    EXPECT_EQ(viewer.framesDrawn(), drawn + 2) << "each frame drawn as it is shown";
    ASSERT_NE(viewer.Picture(), nullptr);
    EXPECT_EQ(viewer.Picture()->width(), 1024);
    // The third frame has no record of its own, so finding 7 here shows that the shared record was
    // followed.
    EXPECT_EQ(viewer.Frame(2).canvas.pixels[0], 7);
}

TEST_F(ViewerTest, OpensADefWithItsGroupsHeaderAndFrames) {
    MakeList({3, 2});
    form.workspace().settings.UserPick(model::Combo::DefType, model::kFormatsMonsters);
    const std::filesystem::path def = Compile("creature.def");
    ASSERT_TRUE(viewer.OpenDef(def));
    EXPECT_FALSE(viewer.ShowingFrameList());
    EXPECT_EQ(viewer.group(), 0);
    // Read from disk apart from the viewer, to give the expected frames, sizes and offsets for the
    // checks below.
    const compiler::DefPreview read(def);
    ExpectSameFrames(viewer.DecodedFrames(), read.GroupFrames(0));

    auto* groups = Child<QListWidget>("GroupList");
    ASSERT_EQ(groups->count(), 2);
    EXPECT_EQ(groups->item(0)->text().toStdString(), "Group 1: id 0, Moving (3 frames)");
    EXPECT_EQ(groups->item(1)->text().toStdString(), "Group 2: id 1, Mouse over (2 frames)");
    EXPECT_EQ(Child<QLabel>("HeaderLabel")->text().toStdString(),
              "creature.def: DEF type $42 (Monsters), frame size 40 x 30, 2 groups, 5 frames, " +
                  std::to_string(std::filesystem::file_size(def)) + " bytes");

    // Each frame's sizes and margins, as `info` shows them.
    groups->setCurrentRow(1);
    auto* table = Child<QTableWidget>("FrameTable");
    ASSERT_EQ(table->rowCount(), 2);
    const auto frames = read.GroupFrames(1);
    for (int f = 0; f < 2; ++f) {
        const auto& h = frames[static_cast<std::size_t>(f)].head;
        EXPECT_EQ(table->item(f, 0)->text().toStdString(), frames[static_cast<std::size_t>(f)].name);
        EXPECT_EQ(table->item(f, 2)->text(), QString("%1 x %2").arg(h.fullWidth).arg(h.fullHeight));
        EXPECT_EQ(table->item(f, 3)->text(), QString("%1 x %2").arg(h.width).arg(h.height));
        EXPECT_EQ(table->item(f, 4)->text(), QString("%1, %2").arg(h.leftMargin).arg(h.topMargin));
        EXPECT_EQ(table->item(f, 5)->text(), QString::number(*frames[static_cast<std::size_t>(f)].offset));
    }
    table->setCurrentCell(1, 0);
    EXPECT_EQ(viewer.playback().frame(), 1) << "a row shows its frame";

    // While a DEF is shown, the list's changes wait.
    const int made = viewer.groupsMade();
    // This changes a setting that would remake the list's group, as the list is not shown nothing
    // is made until the button below returns to it.
    Click("CB2");
    EXPECT_EQ(viewer.groupsMade(), made);
    // "Frame list" goes back to the list, as it now stands.
    Child<QPushButton>("FrameListButton")->click();
    EXPECT_TRUE(viewer.ShowingFrameList());
    ExpectSameFrames(viewer.DecodedFrames(), compiler::CompilePreview(form.workspace()).GroupFrames(viewer.group()));
}

TEST_F(ViewerTest, ADamagedDefIsReportedAndChangesNothing) {
    MakeList({2});
    Select(0);
    const auto before = viewer.DecodedFrames();
    // 700 zero bytes, which cannot be read as a DEF. The failed opening must give one message
    // naming the file and leave the frame list on show.
    const auto cut = dir.Write("cut.def", std::vector<std::uint8_t>(700, 0));
    EXPECT_FALSE(viewer.OpenDef(cut));
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].caption, "Error");
    EXPECT_EQ(prompter.calls[0].detail, cut.string());
    EXPECT_TRUE(viewer.ShowingFrameList());
    ExpectSameFrames(viewer.DecodedFrames(), before);
}

TEST_F(ViewerTest, OpenDefFromTheMainWindowsKeysAndByADrop) {
    MakeList({2});
    const std::filesystem::path def = Compile("two.def");
    app::AddViewerShortcuts(form, viewer);
    Activate(form);
    picker.Open({def.string()});
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(picker.openRequests.size(), 1u);
    EXPECT_TRUE(picker.openRequests[0].filters.front().startsWith("DEF Files"));
    EXPECT_FALSE(viewer.ShowingFrameList());
    EXPECT_EQ(viewer.DecodedFrames().size(), 2u);

    // The main window is made active again, since showing the DEF may have left the viewer as the
    // active window.
    Activate(form);
    QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(viewer.ShowingFrameList()) << "Ctrl+Shift+P: the list's group";

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(def.string()))});
    // The drag is built by hand and sent directly, so its effect can be checked as soon as
    // sendEvent returns. The viewer is back on the frame list at this point, so only the drop can
    // bring up the DEF.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &drop);
    EXPECT_FALSE(viewer.ShowingFrameList());

    QMimeData other;
    // MakeList wrote this file, so it exists and is refused for its kind, not because it is
    // missing.
    other.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir / "frames/f0.bmp").string()))});
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &refused);
    EXPECT_FALSE(refused.isAccepted()) << "only DEF files";
}

TEST_F(ViewerTest, ExportsTheGroupAsItPlays) {
    MakeList({3});
    Click("CB2");
    Select(0);
    Child<QSpinBox>("FpsBox")->setValue(25);
    Child<QCheckBox>("LoopBox")->click();
    viewer.SetZoom(3);
    const std::string gif = (dir / "out.gif").string();
    picker.Save(gif);
    Child<QPushButton>("ExportGifButton")->click();
    ASSERT_EQ(picker.saveRequests.size(), 1u);
    EXPECT_EQ(picker.saveRequests[0].initialName, "frames-group1.gif");
    EXPECT_TRUE(prompter.calls.empty());

    const DecodedGif decoded = DecodeGif(ReadBytes(gif));
    EXPECT_EQ(decoded.width, 40 * 3);
    EXPECT_EQ(decoded.height, 30 * 3);
    // GIF delays are in hundredths of a second, so 25 fps gives 100 / 25 = 4 for each frame.
    EXPECT_EQ(decoded.delays, (std::vector<int>{4, 4, 4}));
    EXPECT_FALSE(decoded.loops);
    ASSERT_EQ(decoded.frames.size(), 3u);
    // Drawn at the frame's own 40 x 30 and enlarged only together with the frame, so the
    // background's pattern grows by the zoom of 3 as well.
    const imaging::ArgbImage background = imaging::DrawBackground(viewer.look().background, 40, 30);
    EXPECT_TRUE(decoded.frames[2] ==
                imaging::ScaledUp(compiler::DrawPreviewFrame(viewer.DecodedFrames()[2], viewer.look(), background), 3));

    // A file that cannot be written is reported.
    picker.Save((dir / "missing/folder/out.gif").string());
    viewer.ExportGif();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].caption, "Error");
}

TEST_F(ViewerTest, ExportNeverReplacesTheDefItShows) {
    MakeList({3});
    const std::filesystem::path def = Compile("walk.def");
    ASSERT_TRUE(viewer.OpenDef(def));
    const std::vector<std::uint8_t> before = ReadBytes(def);
    // A hard link is the same file under a second name, so comparing paths would not notice it;
    // writing to walk.gif would change the DEF's own bytes.
    std::filesystem::create_hard_link(def, dir / "walk.gif");
    for (const std::filesystem::path& gif : {def, dir / "walk.gif"}) {
        SCOPED_TRACE(gif.string());
        // Cleared on each pass, so that the single message counted below belongs to this target.
        prompter.calls.clear();
        picker.Save(gif.string());
        viewer.ExportGif();
        ASSERT_EQ(prompter.calls.size(), 1u);
        EXPECT_EQ(prompter.calls[0].caption, "Error");
        EXPECT_NE(prompter.calls[0].text.find("The GIF would replace the DEF it is made from"), std::string::npos)
            << prompter.calls[0].text;
        EXPECT_EQ(ReadBytes(def), before);
    }
}

}  // namespace
}  // namespace spriteloom::testing
