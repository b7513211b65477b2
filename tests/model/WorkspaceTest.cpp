/*
 * Drives the workspace, which holds a frame list together with the settings, group ids, working
 * folder and separator count text, and keeps some of them in step. A test writes its list as short
 * texts through ListOf, acts on the workspace and compares the list as Shown prints it. FakeReader
 * takes the place of image files and FakePrompter that of the user's answer, so no test touches
 * the disk or waits for a person. Many tests assign `frames` directly, which bypasses the
 * workspace's own upkeep, and then check what the next call brings up to date.
 */
#include "model/Workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "model/ToolError.h"
#include "support/FakePrompter.h"

namespace spriteloom::model {
namespace {

using testing::FakePrompter;

// "|" stands for a GroupSeparator; a leading "*" for a marked entry.
FrameList ListOf(const std::vector<std::string>& texts) {
    FrameList list;
    for (const auto& t : texts) {
        if (t == "|") {
            list.AddSeparator();
        } else if (!t.empty() && t.front() == '*') {
            // The star is notation only: "*b" becomes a marked entry whose text is "b".
            list.Append(t.substr(1), true);
        } else {
            list.Append(t);
        }
    }
    return list;
}

// The inverse of ListOf, so a list can be compared in the same notation it was written in: "a",
// "*b", "|" comes back unchanged.
std::vector<std::string> Shown(const FrameList& list) {
    std::vector<std::string> out;
    for (const auto& e : list.entries()) out.push_back((e.mark ? "*" : "") + (e.IsSeparator() ? "|" : e.text));
    return out;
}

// Answers every read with one size and records the paths it was asked for; `failure` makes it
// fail instead, as a missing file does.
struct FakeReader {
    // Width and height differ, so a swap of the two would show in the fixed size.
    FrameSize size{31, 17};
    std::string failure;
    std::vector<std::filesystem::path> asked;

    // The returned function keeps a pointer to this object, so the FakeReader must outlive it. The
    // path is recorded before the failure is thrown, so failed reads appear in `asked` too.
    FrameSizeReader reader() {
        return [this](const std::filesystem::path& path) {
            asked.push_back(path);
            if (!failure.empty()) throw ToolError(failure, path.string());
            return size;
        };
    }
};

class WorkspaceTest : public ::testing::Test {
protected:
    // 7 and 9 are neither the reader's 31 and 17 nor the reset's 0 and 0, so a check can tell a
    // fixed size that was left alone from one that was filled or reset.
    WorkspaceTest() {
        ws.Start("/art");
        ws.settings.fixedWidth.text = "7";
        ws.settings.fixedHeight.text = "9";
    }

    std::vector<std::string> FixedSize() const { return {ws.settings.fixedWidth.text, ws.settings.fixedHeight.text}; }

    Workspace ws;
    FakeReader files;
    FakePrompter prompter;
};

TEST_F(WorkspaceTest, AddedFilesGoAfterTheSelectionInTheDialogsOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> list;
        int selection;
        std::vector<std::string> chosen;
        std::vector<std::string> expected;
        // New rows are selected when they follow a selection or fill an empty list. Added to a
        // filled list with no selection, they leave nothing selected.
        std::vector<int> selectedAfter;
    };
    // In the second case e0 at row 0 is selected, so A, B and C take rows 1 to 3, and e1 moves
    // from row 1 to row 4 with its mark. Inserting each file straight after row 0 would reverse
    // them.
    const Case cases[] = {
        {"no selection: appended in the dialog's order", {"e0", "e1"}, -1, {"A", "B", "C"},
         {"e0", "e1", "A", "B", "C"}, {}},
        {"selection: after it in the dialog's order, marks with their entries", {"e0", "*e1", "e2", "e3", "*e4"}, 0,
         {"A", "B", "C"}, {"e0", "A", "B", "C", "*e1", "e2", "e3", "*e4"}, {1, 2, 3}},
        {"selection on the last entry", {"e0", "*e1"}, 1, {"A", "B"}, {"e0", "*e1", "A", "B"}, {2, 3}},
        {"selection on a separator", {"e0", "|", "e1"}, 1, {"A"}, {"e0", "|", "A", "e1"}, {2}},
        {"empty list: the new rows selected", {}, -1, {"A", "B"}, {"A", "B"}, {0, 1}},
        {"the dialog cancelled", {"*e0", "e1"}, 0, {}, {"*e0", "e1"}, {0}},
        {"the same file twice", {"e0"}, -1, {"A", "A"}, {"e0", "A", "A"}, {}},
    };
    for (const Case& c : cases) {
        ws.frames = ListOf(c.list);
        // Set for each case, since the new list replaces the old one together with its selection;
        // -1 means none.
        ws.frames.SetSelection(c.selection);
        ws.AddFiles(c.chosen, files.reader());
        EXPECT_EQ(Shown(ws.frames), c.expected) << c.name;
        EXPECT_EQ(ws.frames.selectedRows(), c.selectedAfter) << c.name;
    }
}

TEST_F(WorkspaceTest, OneFileInTheListFillsTheFixedSize) {
    struct Case {
        const char* name;
        std::vector<std::string> list;
        std::vector<std::string> chosen;
        // What counts is the length of the list after the call, not how many files were chosen.
        // That is why a cancelled dialog on a list of one still reads its picture, and one file
        // added to a list of one reads nothing.
        bool filled;
    };
    const Case cases[] = {
        {"one file into an empty list", {}, {"a.bmp"}, true},
        {"the dialog cancelled on a list of one", {"a.bmp"}, {}, true},
        {"two files at once into an empty list", {}, {"a.bmp", "b.bmp"}, false},
        {"a file added to a list of one", {"a.bmp"}, {"b.bmp"}, false},
        {"the dialog cancelled on an empty list", {}, {}, false},
    };
    for (const Case& c : cases) {
        ws.frames = ListOf(c.list);
        ws.settings.fixedWidth.text = "7";
        ws.settings.fixedHeight.text = "9";
        // All cases share one reader, so paths from an earlier case would otherwise count against
        // this one.
        files.asked.clear();
        ws.AddFiles(c.chosen, files.reader());
        EXPECT_EQ(FixedSize(), c.filled ? (std::vector<std::string>{"31", "17"}) : (std::vector<std::string>{"7", "9"}))
            << c.name;
        // The only entry is read, resolved against the working folder; nothing else is read.
        EXPECT_EQ(files.asked, c.filled ? std::vector<std::filesystem::path>{"/art/a.bmp"}
                                        : std::vector<std::filesystem::path>{})
            << c.name;
    }
}

// Two orders matter here: the paths join the list before the picture is read, and the fixed size
// is written only once the read has succeeded. A failure therefore loses neither the user's choice
// nor the old size.
TEST_F(WorkspaceTest, AFailedReadKeepsTheAddedPathsAndTheFixedSize) {
    files.failure = "File not found";
    try {
        ws.AddFiles({"/gone/a.bmp"}, files.reader());
        FAIL() << "no failure";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "File not found");
        EXPECT_EQ(e.detail(), "/gone/a.bmp");
    }
    EXPECT_EQ(Shown(ws.frames), (std::vector<std::string>{"/gone/a.bmp"}));
    EXPECT_EQ(FixedSize(), (std::vector<std::string>{"7", "9"}));

    // A separator as the only entry names no file: it is read like one, and fails the same way.
    ws.frames = ListOf({"|"});
    EXPECT_THROW(ws.AddFiles({}, files.reader()), ToolError);
    // Only the last path is compared because the failed read above is still on record.
    EXPECT_EQ(files.asked.back(), std::filesystem::path("/art") / GroupSeparator);
}

TEST_F(WorkspaceTest, TheRulesServeAWizardStepsListToo) {
    // Both rules accept a plain vector of paths as well as the frame list, and they look at the
    // list passed in, not at ws.frames, which stays empty here.
    std::vector<std::string> step = {"step/a.bmp"};
    ws.OneFileFillsFixedSize(step, files.reader());
    EXPECT_EQ(FixedSize(), (std::vector<std::string>{"31", "17"}));
    EXPECT_EQ(files.asked, (std::vector<std::filesystem::path>{"/art/step/a.bmp"}));

    step.push_back("step/b.bmp");
    // Two entries are left, so nothing is reset; the reset comes only once the list is empty.
    ws.EmptyListResetsFixedSize(step);
    EXPECT_EQ(FixedSize(), (std::vector<std::string>{"31", "17"}));
    step.clear();
    ws.EmptyListResetsFixedSize(step);
    EXPECT_EQ(FixedSize(), (std::vector<std::string>{"0", "0"}));
}

TEST_F(WorkspaceTest, CutKeepsTheSelectionAtItsIndex) {
    struct Case {
        const char* name;
        std::vector<std::string> list;
        int selection;
        std::vector<std::string> expected;
        int selectionAfter;
        std::string separators;
        std::vector<std::string> fixedSize;
    };
    // In the first case row 1 is cut and "c" moves up from row 2 to row 1, where the selection
    // stays. When the cut row was the last one, that index no longer exists and the selection
    // becomes -1.
    const Case cases[] = {
        {"the entry below moves up into the selection", {"a", "*b", "c", "|"}, 1, {"a", "c", "|"}, 1, "1", {"7", "9"}},
        {"the last entry: nothing selected after", {"a", "b"}, 1, {"a"}, -1, "0", {"7", "9"}},
        {"a separator", {"a", "|", "|"}, 2, {"a", "|"}, -1, "1", {"7", "9"}},
        {"the only entry: the fixed size back to 0", {"a"}, 0, {}, -1, "0", {"0", "0"}},
    };
    for (const Case& c : cases) {
        ws.frames = ListOf(c.list);
        ws.frames.SetSelection(c.selection);
        ws.settings.fixedWidth.text = "7";
        ws.settings.fixedHeight.text = "9";
        // No count ever reads "?", so finding a number afterwards proves that the cut rewrote the
        // text.
        ws.separatorCountText = "?";
        EXPECT_TRUE(ws.RemoveSelected()) << c.name;
        EXPECT_EQ(Shown(ws.frames), c.expected) << c.name;
        EXPECT_EQ(ws.frames.selection(), c.selectionAfter) << c.name;
        EXPECT_EQ(ws.separatorCountText, c.separators) << c.name;
        EXPECT_EQ(FixedSize(), c.fixedSize) << c.name;
    }
}

TEST_F(WorkspaceTest, CutTakesEverySelectedEntry) {
    ws.frames = ListOf({"a", "*b", "|", "c", "d", "|"});
    // Rows 1, 2 and 4 go, leaving three entries. The selection lands on the first cut row, 1,
    // which now holds "c"; row 4 no longer exists.
    ws.frames.SetSelection({1, 2, 4}, 4);
    EXPECT_TRUE(ws.RemoveSelected());
    EXPECT_EQ(Shown(ws.frames), (std::vector<std::string>{"a", "c", "|"}));
    EXPECT_EQ(ws.frames.selectedRows(), (std::vector<int>{1}));
    EXPECT_EQ(ws.separatorCountText, "1");
    EXPECT_EQ(FixedSize(), (std::vector<std::string>{"7", "9"}));

    // Cutting the whole list by a multiple selection must reset the fixed size just as cutting a
    // single last entry does.
    ws.frames.SelectAll();
    EXPECT_TRUE(ws.RemoveSelected());
    EXPECT_TRUE(ws.frames.empty());
    EXPECT_EQ(FixedSize(), (std::vector<std::string>{"0", "0"}));
}

TEST_F(WorkspaceTest, MovesAndInsertedSeparatorsRefreshTheCount) {
    ws.frames = ListOf({"a", "b", "|", "c"});
    ws.separatorCountText = "?";
    ws.frames.SetSelection(2);
    // The separator at row 2 changes places with "c". The selection travels with it to row 3, so
    // the second call finds nothing below and reports that nothing moved.
    EXPECT_TRUE(ws.MoveSelection(+1));
    EXPECT_EQ(Shown(ws.frames), (std::vector<std::string>{"a", "b", "c", "|"}));
    EXPECT_EQ(ws.separatorCountText, "1");
    EXPECT_FALSE(ws.MoveSelection(+1));

    // Row 3, the separator, is taken out and put in at row 1, pushing "b" and "c" down by one.
    EXPECT_TRUE(ws.MoveRows({3}, 1));
    EXPECT_EQ(Shown(ws.frames), (std::vector<std::string>{"a", "|", "b", "c"}));
    // Row 2 is "b" by now, so the new separator becomes row 3 and the count goes from 1 to 2.
    ws.InsertSeparatorAfter(2);
    EXPECT_EQ(Shown(ws.frames), (std::vector<std::string>{"a", "|", "b", "|", "c"}));
    EXPECT_EQ(ws.separatorCountText, "2");
}

TEST_F(WorkspaceTest, AStateRestoresTheListTheSettingsTheIdsAndTheFolder) {
    ws.frames = ListOf({"a", "*b", "|"});
    ws.frames.SetSelection({0, 1}, 1);
    ws.groupIds[0] = 4;
    // The state must be a copy independent of the workspace: the changes below touch every part of
    // it, and restoring has to undo them all.
    const WorkspaceState before = ws.State();

    ws.frames.Clear();
    ws.settings.UserPick(Combo::DefType, kFormatsMonsters);
    ws.settings.SetChecked(Check::FixedOffsetX, true);
    ws.groupIds.fill(0);
    ws.workingFolder = "/elsewhere";
    EXPECT_FALSE(ws.State().SameWork(before));

    ws.Restore(before);
    EXPECT_EQ(ws.frames, before.frames);
    EXPECT_EQ(ws.frames.selectedRows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(ws.settings, before.settings);
    EXPECT_EQ(ws.groupIds, before.groupIds);
    EXPECT_EQ(ws.workingFolder, "/art");
    // The count is derived from the list, so after a restore it has to match the one separator
    // brought back.
    EXPECT_EQ(ws.separatorCountText, "1");

    // The selection and the working folder alone are no change of the work.
    WorkspaceState moved = before;
    moved.frames.SetSelection(2);
    moved.workingFolder = "/elsewhere";
    EXPECT_TRUE(moved.SameWork(before));
    // A mark is part of the work, although the selection is not.
    moved.frames.SetMark(0, true);
    EXPECT_FALSE(moved.SameWork(before));
}

// A cut that removes nothing must also skip the upkeep that follows a cut: the "?" stays, and an
// empty list does not set the fixed size to 0.
TEST_F(WorkspaceTest, CutWithNothingSelectedChangesNothing) {
    ws.frames = ListOf({"a", "|"});
    ws.separatorCountText = "?";
    EXPECT_FALSE(ws.RemoveSelected());
    EXPECT_EQ(Shown(ws.frames), (std::vector<std::string>{"a", "|"}));
    EXPECT_EQ(ws.separatorCountText, "?");

    ws.frames.Clear();
    EXPECT_FALSE(ws.RemoveSelected());  // an empty list: the fixed size stays too
    EXPECT_EQ(FixedSize(), (std::vector<std::string>{"7", "9"}));
}

TEST_F(WorkspaceTest, NewAsksFirstAndCancelChangesNothing) {
    ws.frames = ListOf({"a", "|"});
    ws.frames.SetSelection(0);
    ws.groupIds.fill(5);
    // Needed because the list was assigned directly. It brings the count to "1", so the check
    // after the cancel has a known value to compare with.
    ws.SeparatorRefresh();
    const FakePrompter::Call question{"confirm", "list of bmp will be clear, continue?", "Warning", ""};

    prompter.answers = {false};
    EXPECT_FALSE(ws.ClearList(prompter));
    // The calls pile up over the whole test, so the second round below expects the same question
    // twice.
    EXPECT_EQ(prompter.calls, (std::vector<FakePrompter::Call>{question}));
    EXPECT_EQ(Shown(ws.frames), (std::vector<std::string>{"a", "|"}));
    EXPECT_EQ(ws.frames.selection(), 0);
    EXPECT_TRUE(std::all_of(ws.groupIds.begin(), ws.groupIds.end(), [](auto id) { return id == 5; }));
    EXPECT_EQ(ws.separatorCountText, "1");

    prompter.answers = {true};
    EXPECT_TRUE(ws.ClearList(prompter));
    EXPECT_EQ(prompter.calls, (std::vector<FakePrompter::Call>{question, question}));
    EXPECT_TRUE(ws.frames.empty());
    EXPECT_EQ(ws.frames.selection(), -1);
    EXPECT_TRUE(std::all_of(ws.groupIds.begin(), ws.groupIds.end(), [](auto id) { return id == 0; }));
    EXPECT_EQ(ws.separatorCountText, "0");
    // This differs from cutting the last entry, which does set the fixed size to 0.
    EXPECT_EQ(FixedSize(), (std::vector<std::string>{"7", "9"}));  // no other setting is reset
}

// With nothing to clear there is no question and the call returns false. The group ids keep their
// 5, though clearing a filled list sets them to 0.
TEST_F(WorkspaceTest, NewOnAnEmptyListAsksNothingAndKeepsTheGroupIds) {
    ws.groupIds.fill(5);
    EXPECT_FALSE(ws.ClearList(prompter));
    EXPECT_TRUE(prompter.calls.empty());
    EXPECT_TRUE(std::all_of(ws.groupIds.begin(), ws.groupIds.end(), [](auto id) { return id == 5; }));
}

TEST_F(WorkspaceTest, ToggledMarkMovesTheSelectionOneDown) {
    struct Case {
        int index;
        bool mark;
        std::vector<std::string> expected;
        int selectionAfter;
    };
    // Each case starts from a, *b, c, d, e with entry 1 selected.
    const Case cases[] = {
        {2, true, {"a", "*b", "*c", "d", "e"}, 3},
        {1, false, {"a", "b", "c", "d", "e"}, 2},
        {4, true, {"a", "*b", "c", "d", "*e"}, 1},  // the last entry: nothing below, the selection stays
    };
    for (const Case& c : cases) {
        ws.frames = ListOf({"a", "*b", "c", "d", "e"});
        ws.frames.SetSelection(1);
        // The new selection is counted from the entry that was marked, not from the one selected
        // before: marking row 2 while row 1 is selected selects row 3.
        EXPECT_TRUE(ws.SetMark(c.index, c.mark)) << c.index;
        EXPECT_EQ(Shown(ws.frames), c.expected) << c.index;
        EXPECT_EQ(ws.frames.selection(), c.selectionAfter) << c.index;
    }
    // These are the indexes just outside the valid 0 to 4. The loop works on the list left by the
    // last case above, which must end with row 1 selected for the check below to hold.
    for (int outside : {-1, 5}) {
        EXPECT_FALSE(ws.SetMark(outside, true)) << outside;
        EXPECT_EQ(ws.frames.selection(), 1) << outside;
    }
}

// After "AddSeparator" the files added next open the next group, whatever was selected before;
// the compile's and the save's closing separator leaves the selection where it was.
TEST_F(WorkspaceTest, FilesAddedAfterAddSeparatorGoIntoTheNextGroup) {
    for (int selected : {-1, 0, 1}) {
        SCOPED_TRACE(selected);
        ws.frames = ListOf({"a", "b"});
        ws.frames.SetSelection(selected);
        ws.AddSeparator();
        // The new separator, row 2, is selected itself. That is what sends the next files behind
        // it, since files are added after the selection.
        EXPECT_EQ(ws.frames.selection(), 2);
        ws.AddFiles({"c", "d"}, files.reader());
        EXPECT_EQ(Shown(ws.frames), (std::vector<std::string>{"a", "b", "|", "c", "d"}));
        EXPECT_EQ(ws.separatorCountText, "1");
    }
    ws.frames = ListOf({"a", "b"});
    ws.frames.SetSelection(0);
    ws.CloseLastGroup();
    // The second call adds nothing because the list already ends with a separator, so closing
    // before both a save and a compile leaves no empty group.
    ws.CloseLastGroup();
    EXPECT_EQ(Shown(ws.frames), (std::vector<std::string>{"a", "b", "|"}));
    EXPECT_EQ(ws.frames.selection(), 0);
    EXPECT_EQ(ws.separatorCountText, "1");
}

TEST(Workspace, SeparatorCountAndFolders) {
    Workspace ws;
    ws.Start("/projects/start");
    EXPECT_EQ(ws.workingFolder, "/projects/start");
    ws.frames.Append("a.bmp");
    ws.AddSeparator();
    // Unlike CloseLastGroup, this adds a separator even right after another one, so the count
    // reaches 2.
    ws.AddSeparator();
    EXPECT_EQ(ws.separatorCountText, "2");
    // A relative name is taken from the working folder, while an absolute one is kept as it
    // stands.
    EXPECT_EQ(ws.Resolve(std::string("Temp.def")), std::filesystem::path("/projects/start/Temp.def"));
    EXPECT_EQ(ws.Resolve(std::string("/out/x.def")), std::filesystem::path("/out/x.def"));
    EXPECT_TRUE(std::all_of(ws.groupIds.begin(), ws.groupIds.end(), [](auto id) { return id == 0; }));
}

}  // namespace
}  // namespace spriteloom::model
