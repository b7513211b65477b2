// The viewer's handlers fail through one path: a failure of any kind (the tool's own, running out
// of memory, a file system's, any other) is shown as the tool words it, nothing escapes into Qt's
// event loop, and the window goes on as it was.
#include <gtest/gtest.h>

#include <QAction>
#include <functional>

#include "app/HandlerFailures.h"
#include "app/ViewerFixture.h"

namespace spriteloom::testing {
namespace {

using ViewerFailuresTest = ViewerTest;

TEST_F(ViewerFailuresTest, AFailureOfAnyKindInAHandlerIsShownAndTheViewerGoesOn) {
    MakeList({2});
    Select(0);
    app::AddViewerShortcuts(form, viewer);
    const std::string hint = std::string(imaging::PlayersPaletteHint) +
                             " (\"Game data folder...\" or \"Game archive or palette file...\" in the player box)";
    // The user picks an item of a box: it shows the item, then says so.
    const auto pick = [&](const char* box, int item) {
        Child<QComboBox>(box)->setCurrentIndex(item);
        emit Child<QComboBox>(box)->activated(item);
    };
    struct Handler {
        const char* name;
        std::function<void(const Thrown&)> failIn;  // what fails, and how
        std::function<void()> run;                  // the user's action
        std::vector<FakePrompter::Call> before;     // what is said before the failure
    };
    const Handler handlers[] = {
        {"Open DEF...", [&](const Thrown& f) { picker.raise = f.raise; },
         [&] { Child<QPushButton>("OpenDefButton")->click(); }, {}},
        {"Ctrl+Shift+O in the viewer", [&](const Thrown& f) { picker.raise = f.raise; },
         [&] {
             Activate(viewer);
             QTest::keyClick(&viewer, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
         },
         {}},
        {"Ctrl+Shift+O in the main window", [&](const Thrown& f) { picker.raise = f.raise; },
         [&] { form.findChild<QAction*>("OpenDefAction")->trigger(); }, {}},
        {"Export GIF...", [&](const Thrown& f) { picker.raise = f.raise; },
         [&] { Child<QPushButton>("ExportGifButton")->click(); }, {}},
        {"Game data folder...", [&](const Thrown& f) { picker.raise = f.raise; }, [&] { pick("PlayerBox", 9); }, {}},
        {"Player 2 without the game's data: the hint",
         [&](const Thrown& f) {
             prompter.onCall = [&f](const FakePrompter::Call& call) {
                 if (call.caption == "!") f.raise();
             };
         },
         [&] { pick("PlayerBox", 2); }, {{"message", hint, "!", ""}}},
        {"Background colour...",
         [&](const Thrown& f) {
             viewer.SetColourChooser([&f](QWidget*) -> std::optional<QColor> {
                 f.raise();
                 return std::nullopt;
             });
         },
         [&] { pick("BackgroundBox", 1); }, {}},
    };
    for (const Thrown& failure : HandlerFailures()) {
        for (const Handler& handler : handlers) {
            SCOPED_TRACE(std::string(failure.name) + " in " + handler.name);
            prompter.calls.clear();
            handler.failIn(failure);
            handler.run();
            picker.raise = nullptr;
            prompter.onCall = nullptr;
            std::vector<FakePrompter::Call> shown = handler.before;
            shown.push_back(failure.shown);
            EXPECT_EQ(prompter.calls, shown);
            // As it was: the list's group, its frames, the DEF's colours and the checkerboard.
            EXPECT_TRUE(viewer.ShowingFrameList());
            EXPECT_EQ(viewer.frames().size(), 2u);
            EXPECT_EQ(viewer.player(), 0);
            EXPECT_EQ(Child<QComboBox>("PlayerBox")->currentIndex(), 0);
            EXPECT_EQ(Child<QComboBox>("BackgroundBox")->currentIndex(), 0);
            EXPECT_TRUE(Child<QPushButton>("ExportGifButton")->isEnabled()) << "no export left running";
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        }
    }
    EXPECT_TRUE(picker.saveRequests.empty()) << "every chooser failed before it answered";
}

}  // namespace
}  // namespace spriteloom::testing
