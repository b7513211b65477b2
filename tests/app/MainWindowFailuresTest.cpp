// Every failure of a handler is caught in one place (TForm1::RunCore) and shown as the tool says
// it: a ToolError, running out of memory, a file system's failure and any other exception, in a
// handler that changes the work and in "Create Def File", whose run goes on another thread.

#include <QApplication>

#include "app/HandlerFailures.h"
#include "app/MainWindowFixture.h"

namespace spriteloom::testing {
namespace {

using MainWindowFailuresTest = MainWindowTest;

TEST_F(MainWindowFailuresTest, AFailureInAChangeIsShownAndTheWorkStaysAsItWas) {
    Add({Frame("a.bmp"), Frame("b.bmp")});
    for (const Thrown& failure : HandlerFailures()) {
        SCOPED_TRACE(failure.name);
        prompter.calls.clear();
        // "New" asks before it clears the list; the answer fails.
        prompter.onCall = [&](const FakePrompter::Call& call) {
            if (call.kind == "confirm") failure.raise();
        };
        Button("Button6")->click();
        prompter.onCall = nullptr;
        ASSERT_EQ(prompter.calls.size(), 2u);
        EXPECT_EQ(prompter.calls[1], failure.shown);
        EXPECT_EQ(Entries().size(), 2u);
        EXPECT_EQ(List()->count(), 2);
        EXPECT_EQ(form.UndoStack()->count(), 1);  // the files added, nothing more
    }
}

TEST_F(MainWindowFailuresTest, AFailureOfTheCompileIsShownOnceTheWindowTakesInputAgain) {
    // An empty list is refused with a message from the run's thread; showing it fails.
    for (const Thrown& failure : HandlerFailures()) {
        SCOPED_TRACE(failure.name);
        prompter.calls.clear();
        bool busyWhenShown = true;
        prompter.onCall = [&](const FakePrompter::Call& call) {
            if (call.text == "Please enter files for compile") failure.raise();
            if (call.caption == "Error") busyWhenShown = form.Compiling() || !Button("Button1")->isEnabled();
        };
        Button("Button1")->click();
        prompter.onCall = nullptr;
        ASSERT_EQ(prompter.calls.size(), 2u);
        EXPECT_EQ(prompter.calls[1], failure.shown);
        EXPECT_FALSE(busyWhenShown);
        EXPECT_FALSE(form.Compiling());
        EXPECT_TRUE(Button("Button1")->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

}  // namespace
}  // namespace spriteloom::testing
