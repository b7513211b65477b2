// The main window's undo history without a window: which changes become steps, what undo and
// redo put back, merged steps, and whether the work counts as saved.

#include <gtest/gtest.h>

#include <QUndoStack>

#include "app/WorkspaceUndo.h"
#include "model/Workspace.h"

namespace spriteloom::testing {
namespace {

class WorkspaceHistoryTest : public ::testing::Test {
protected:
    WorkspaceHistoryTest() {
        for (const char* text : {"a.bmp", "b.bmp", "c.bmp"}) workspace.frames.Append(text);
        workspace.frames.SetSelection(0);
        history.MarkSaved();
    }

    // Runs `change` on the workspace and records it as one step.
    bool Change(const std::function<void()>& change, int mergeId = -1) {
        const app::SharedState before = history.Current();
        change();
        return history.Record("change", before, mergeId);
    }
    std::vector<std::string> Texts() const { return workspace.FrameTexts(); }

    model::Workspace workspace;
    int applied = 0;
    app::WorkspaceHistory history{workspace, [this] { ++applied; }};
};

TEST_F(WorkspaceHistoryTest, ASelectionAloneIsNoStepAndNoChangeOfTheWork) {
    // One row, several rows, none: the user's work is the same list.
    const std::vector<std::function<void()>> selections = {
        [&] { workspace.frames.SetSelection(2); },
        [&] { workspace.frames.SetSelection({0, 1}, 1); },
        [&] { workspace.frames.SelectAll(); },
        [&] { workspace.frames.SetSelection(-1); },
    };
    for (std::size_t i = 0; i < selections.size(); ++i) {
        EXPECT_FALSE(Change(selections[i])) << "selection " << i;
        EXPECT_EQ(history.stack()->count(), 0) << "selection " << i;
        EXPECT_FALSE(history.Modified()) << "selection " << i;
    }
}

TEST_F(WorkspaceHistoryTest, UndoAndRedoPutBackTheListAndItsSelectionAroundAChange) {
    workspace.frames.SetSelection(1);
    ASSERT_TRUE(Change([&] { workspace.frames.SetMark(1, true); }));
    ASSERT_TRUE(Change([&] {
        workspace.frames.Delete(0);
        workspace.frames.SetSelection(0);
    }));
    ASSERT_EQ(history.stack()->count(), 2);
    EXPECT_EQ(applied, 0);  // pushing a step that was made already applies nothing

    history.stack()->undo();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
    EXPECT_EQ(workspace.frames.selection(), 1);
    EXPECT_TRUE(workspace.frames.at(1).mark);
    history.stack()->undo();
    EXPECT_FALSE(workspace.frames.at(1).mark);
    EXPECT_FALSE(history.Modified());
    history.stack()->redo();
    history.stack()->redo();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"b.bmp", "c.bmp"}));
    EXPECT_EQ(workspace.frames.selection(), 0);
    EXPECT_TRUE(history.Modified());
    EXPECT_EQ(applied, 4);
}

TEST_F(WorkspaceHistoryTest, StepsOfOneMergeIdAreOneAndOneThatComesBackDropsOut) {
    ASSERT_TRUE(Change([&] { workspace.frames.Append("d.bmp"); }, 7));
    ASSERT_TRUE(Change([&] { workspace.frames.Append("e.bmp"); }, 7));
    EXPECT_EQ(history.stack()->count(), 1);
    history.stack()->undo();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
    history.stack()->redo();
    // Taking both back under the same id leaves the work where the step began: no step at all.
    ASSERT_TRUE(Change([&] {
        workspace.frames.Delete(4);
        workspace.frames.Delete(3);
    }, 7));
    EXPECT_EQ(history.stack()->count(), 0);
}

TEST_F(WorkspaceHistoryTest, ClearForgetsTheStepsAndMarkSavedTakesTheWorkAsItIs) {
    ASSERT_TRUE(Change([&] { workspace.frames.AddSeparator(); }));
    EXPECT_TRUE(history.Modified());
    history.Clear();
    EXPECT_EQ(history.stack()->count(), 0);
    history.MarkSaved();
    EXPECT_FALSE(history.Modified());
}

}  // namespace
}  // namespace spriteloom::testing
