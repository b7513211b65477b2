// The viewer as a keyboard and a small screen meet it: every control reached with Tab, Escape
// closing it, a long status line that does not widen it, the list's frame shown, its look kept.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <algorithm>
#include <set>

#include "app/CutCaptions.h"
#include "app/Remembered.h"
#include "app/ViewerFixture.h"
#include "support/PngBuilder.h"

namespace spriteloom::testing {
namespace {

using ViewerFoundTest = ViewerTest;

TEST_F(ViewerFoundTest, TabReachesEveryControlAndEscapeCloses) {
    MakeList({3});
    Select(0);
    Activate(viewer);
    Child<QTableWidget>("FrameTable")->setFocus();
    std::set<QString> reached;
    for (int i = 0; i < 60; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        reached.insert(focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (const char* control : {"FrameTable", "GroupList", "ExportGifButton", "ZoomBox", "FpsBox", "BackgroundBox",
                                "OutlineBox", "CanvasOutlineBox", "StoredAreaBox", "PlayButton", "LoopBox"})
        EXPECT_TRUE(reached.count(control)) << control;
    ASSERT_TRUE(viewer.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
}

TEST_F(ViewerFoundTest, ALongStatusLineDoesNotWidenTheWindow) {
    MakeList({2});
    Select(0);
    viewer.resize(700, 500);
    QApplication::processEvents();
    // As wide as it is, or as its controls ask with a short line (their fonts differ by system).
    const int width = std::max(viewer.width(), viewer.sizeHint().width());
    // A frame name as long as a name can be, and a long folder: the status and the header grow.
    form.workspace().settings.nameMask.text = std::string(200, 'n');
    form.Redraw();
    QApplication::processEvents();
    viewer.adjustSize();
    QApplication::processEvents();
    EXPECT_LE(viewer.width(), width);
    EXPECT_LE(viewer.minimumSize().width(), 480) << "it may be narrower than its controls would like";
    auto* status = Child<QLabel>("StatusLine");
    EXPECT_EQ(status->toolTip(), status->text()) << "the whole line in its tooltip";
}

TEST_F(ViewerFoundTest, TheFrameSelectedInTheListIsTheFrameShown) {
    MakeList({3, 2});
    Select(2);
    EXPECT_EQ(viewer.group(), 0);
    EXPECT_EQ(viewer.playback().frame(), 2);
    Select(1);
    EXPECT_EQ(viewer.playback().frame(), 1);
    Select(5);
    EXPECT_EQ(viewer.group(), 1);
    EXPECT_EQ(viewer.playback().frame(), 1);
    Select(3);  // a separator: the group it closes, the frame as it was
    EXPECT_EQ(viewer.group(), 0);
}

TEST_F(ViewerFoundTest, TheZoomAndTheBackgroundAreKept) {
    viewer.RestoreLook();
    viewer.SetZoom(4);
    viewer.SetColourChooser([](QWidget*) { return QColor(10, 20, 30); });
    Child<QComboBox>("BackgroundBox")->setCurrentIndex(1);
    emit Child<QComboBox>("BackgroundBox")->activated(1);
    app::ViewerWindow next(prompter, picker, clock);
    EXPECT_EQ(next.findChild<QComboBox*>("ZoomBox")->currentIndex(), 0) << "not before RestoreLook";
    next.RestoreLook();
    EXPECT_EQ(next.findChild<QComboBox*>("ZoomBox")->currentIndex(), 3);
    EXPECT_EQ(next.look().background.kind, imaging::GameBackground::Kind::Colour);
    EXPECT_EQ(next.look().background.colour, imaging::OpaqueRgb(10, 20, 30));
    for (const char* key : {app::remembered::ViewerZoom, app::remembered::ViewerBackground,
                            app::remembered::ViewerBackgroundColour})
        QSettings().remove(key);
}

// A name with bytes that are no printable characters shows them as dim marks, the bytes as they
// stand in its tooltip. The file is named by the bytes 0xCD 0xCD (padding another tool left):
// Linux holds them as they are, Windows reads them in the ANSI code page, and the name is then
// the UTF-8 of those characters, no printable ASCII either (short enough for 12 bytes in both).
TEST_F(ViewerFoundTest, AFrameNameShowsAsTheGameReadsIt) {
    model::Workspace& ws = form.workspace();
    ws.frames.Append(dir.Write("\xcd\xcdwlk1.bmp", BmpBytes(CreatureLikeImage(20, 16))).string());
    ws.frames.AddSeparator();
    form.Redraw();
    Select(0);
    auto* table = Child<QTableWidget>("FrameTable");
    ASSERT_EQ(table->rowCount(), 1);
    const QString shown = table->item(0, 0)->text();
    EXPECT_TRUE(shown.startsWith(QChar(0x00B7))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString(QChar(0x00B7)) + "wlk1")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("\\x"));
    const QString bytes = table->item(0, 0)->toolTip();
    EXPECT_TRUE(bytes.contains("\\x") && bytes.contains("wlk1")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("77 6c 6b 31")) << bytes.toStdString();  // "wlk1" as bytes
    EXPECT_TRUE(viewer.StatusText().contains(shown)) << viewer.StatusText().toStdString();
}

// The alpha threshold of the main window is the viewer's too: a frame with soft edges shows
// once it is set.
TEST_F(ViewerFoundTest, TheAlphaThresholdOfTheWindowIsTheViewers) {
    imaging::TrueColourImage soft = InTrueColour(CreatureLikeImage(20, 16));
    soft.at(3, 3)[0] = 200, soft.at(3, 3)[1] = 10, soft.at(3, 3)[2] = 10, soft.at(3, 3)[3] = 150;
    form.workspace().frames.Append(dir.Write("soft.png", TrueColourPngBytes(soft)).string());
    form.workspace().frames.AddSeparator();
    form.Redraw();
    Select(0);
    EXPECT_TRUE(viewer.frames().empty());
    EXPECT_TRUE(viewer.StatusText().contains("partly transparent")) << viewer.StatusText().toStdString();
    form.SetAlphaThreshold(128);
    QApplication::processEvents();
    EXPECT_EQ(viewer.frames().size(), 1u) << viewer.StatusText().toStdString();
    form.SetAlphaThreshold(0);
}

TEST_F(ViewerFoundTest, ItIsAFrameForScreenReaders) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&viewer);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Window);
}

// Beside the main window on a smaller screen (and at its narrowest) the viewer's controls go on
// in more rows: no caption is cut, playing or paused, and the window stays within the screen.
TEST_F(ViewerFoundTest, NoCaptionIsCutBesideTheMainWindowOnASmallerScreen) {
    MakeList({3}, 72, 64);
    Select(0);
    viewer.SetZoom(4);
    const QSize classic = form.size();
    for (const ScreenBeside& screen : SmallScreens()) {
        SCOPED_TRACE(screen.name);
        form.resize(screen.mainWindow.isEmpty() ? classic : screen.mainWindow);
        viewer.resize(1000, 660);  // as it opens the first time
        const QSize size = ViewerSizeBeside(viewer, form.size(), screen.free);
        EXPECT_LT(size.width(), 760) << "squeezed beside the main window";
        EXPECT_TRUE(QRect(screen.free.topLeft(), screen.free.size()).contains(QRect(QPoint(), size)));
        for (const QSize& at : {size, viewer.minimumSize()}) {
            viewer.resize(at);
            for (int play = 0; play < 2; ++play) {
                viewer.TogglePlay();
                QApplication::processEvents();
                EXPECT_EQ(viewer.size(), at);
                EXPECT_EQ(CutCaptions(viewer), std::vector<std::string>{})
                    << at.width() << " x " << at.height() << (viewer.playback().playing() ? ", playing" : ", paused");
            }
        }
    }
}

// The header's end (the DEF's frame size, its groups and frames) is what a user opens the
// viewer to read: where the window is narrow it goes on in more lines, whole, and the window
// keeps its size; for a list and for a DEF, beside the main window and at the viewer's smallest.
TEST_F(ViewerFoundTest, TheHeaderIsReadWholeBesideTheMainWindowOnASmallerScreen) {
    MakeList({3, 2}, 72, 64);
    Select(0);
    const std::filesystem::path def = Compile("header.def");
    const QSize classic = form.size();
    auto* header = Child<QLabel>("HeaderLabel");
    const auto readWhole = [&](const char* source) {
        const QString text = header->text();
        ASSERT_TRUE(text.contains("frame size 72 x 64, 2 groups, 5 frames")) << text.toStdString();
        const QRect room = header->contentsRect();
        const QRect needed = header->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                                Qt::AlignLeft | Qt::TextWordWrap, text);
        EXPECT_LE(needed.width(), room.width()) << source << ": " << text.toStdString();
        EXPECT_LE(needed.height(), room.height())
            << source << ", " << viewer.width() << " x " << viewer.height() << ": " << text.toStdString();
    };
    for (const ScreenBeside& screen : SmallScreens()) {
        SCOPED_TRACE(screen.name);
        form.resize(screen.mainWindow.isEmpty() ? classic : screen.mainWindow);
        viewer.resize(1000, 660);
        for (const QSize& at : {ViewerSizeBeside(viewer, form.size(), screen.free), viewer.minimumSize()}) {
            viewer.ShowFrameList();
            viewer.resize(at);
            QApplication::processEvents();
            readWhole("the list");
            ASSERT_TRUE(viewer.OpenDef(def));
            QApplication::processEvents();
            readWhole("the DEF");
            EXPECT_EQ(viewer.size(), at);
        }
    }
}

// Zoomed in a window too small for the picture, the picture is shown from its middle, where the
// frame stands (from its top left corner only the background showed), at every zoom and size.
TEST_F(ViewerFoundTest, APictureLargerThanItsAreaIsShownFromItsMiddle) {
    MakeList({2}, 72, 64);
    Select(0);
    viewer.show();
    auto* scroll = Child<QScrollArea>("CanvasScroll");
    const struct {
        QSize window;
        int zoom;
    } cases[] = {{{480, 400}, 4}, {{480, 400}, 8}, {{622, 660}, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width()) + " x " + std::to_string(c.window.height()) + " at " +
                     std::to_string(c.zoom) + "x");
        viewer.resize(c.window);
        viewer.SetZoom(c.zoom);
        QApplication::processEvents();
        for (QScrollBar* bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()}) {
            ASSERT_GT(bar->maximum(), bar->minimum()) << "the picture fits: no case";
            EXPECT_NEAR(bar->value(), (bar->minimum() + bar->maximum()) / 2, 1);
        }
    }
    viewer.SetZoom(1);
}

// Opened beside the main window, within the screen's free area.
TEST_F(ViewerFoundTest, OpensBesideTheMainWindowOnItsScreen) {
    app::ViewerWindow fresh(prompter, picker, clock);
    fresh.resize(3000, 2000);
    form.move(0, 0);
    fresh.ShowBeside(&form);
    QApplication::processEvents();
    const QRect free = form.screen()->availableGeometry();
    const QRect at = fresh.frameGeometry();
    EXPECT_TRUE(free.contains(at)) << at.x() << "," << at.y() << " " << at.width() << " x " << at.height() << " within "
                                   << free.width() << " x " << free.height() << " min " << fresh.minimumWidth();
}

}  // namespace
}  // namespace spriteloom::testing
