/*
 * Checks the creature wizard from opening to its three ways out: finishing, aborting and closing.
 * Each fixture test starts from a main workspace that already holds work, drives the wizard step
 * by step, and then looks at both the wizard's scratch copy and the main workspace. The rule
 * behind most checks is that the scratch copy takes the changes while the wizard runs, and that
 * the main workspace changes only when Next is pressed on the last step. The fake prompter records
 * the messages and questions and supplies the answers.
 */
#include "wizard/CreatureWizard.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::wizard {
namespace {

using model::FrameEntry;
using model::GroupSeparator;
using testing::FakePrompter;

// Holds a main workspace with one old frame and one separator, a snapshot of it, and a wizard
// bound to that workspace. Tests call Opening themselves, so they can change the settings first.
class CreatureWizardTest : public ::testing::Test {
protected:
    CreatureWizardTest() {
        workspace.Start(dir.path());
        // 99 is outside the step numbers 0 to 21, so a slot that the wizard has written can be
        // told from one it left alone.
        workspace.groupIds.fill(99);
        // The main list holds the work of before, which only "Finished" replaces.
        workspace.frames.Append("/old/a.bmp", true);
        workspace.frames.AddSeparator();
        workspace.SeparatorRefresh();
        workspace.frames.SetSelection(0);
        // The snapshot has to come last, after the list, the count text and the selection are set,
        // or ExpectUntouched would compare with a half-built state.
        before = workspace.State();
    }

    // The main workspace is as it was before the wizard opened.
    void ExpectUntouched() {
        EXPECT_TRUE(workspace.State().SameWork(before));
        EXPECT_EQ(workspace.frames, before.frames);
        EXPECT_EQ(workspace.workingFolder, before.workingFolder);
        EXPECT_EQ(workspace.separatorCountText, "1");
    }

    // A BMP frame of the given size in the test folder.
    std::string Frame(const std::string& name, int width = 4, int height = 3) {
        return dir.Write(name, testing::BmpBytes(testing::MakeImage(width, height, 7))).string();
    }

    // Goes forward (or back) until the wizard shows `step`.
    void GoTo(int step) {
        while (wizard.StepIndex() < step) wizard.Next();
        while (wizard.StepIndex() > step) wizard.Previous();
    }

    // Adds the given files on the given steps, then presses "Next step" through to the end.
    void FinishWith(const std::map<int, std::vector<std::string>>& files) {
        // A map walks its keys in ascending order, so the files are added from the lowest step to
        // the highest, however the test wrote them.
        for (const auto& [step, paths] : files) {
            GoTo(step);
            wizard.AddFiles(paths);
        }
        // GoTo stops on step 21, the last one. The Next after it is the "Finished" press, which
        // moves the index on to 22.
        GoTo(StepCount - 1);
        wizard.Next();
    }

    testing::TempDir dir;
    model::Workspace workspace;
    model::WorkspaceState before;
    FakePrompter prompter;
    // Declared after the workspace and the prompter because it is built from both. It is also
    // built before the constructor body fills the workspace, so the old work can reach its scratch
    // copy only through a later Opening.
    CreatureWizard wizard{workspace, prompter};
};

// The spellings are compared letter by letter, so correcting a word in the table makes this fail.
// Entries 3 and 4 differ only in the case of their first letter.
TEST(CreatureStepTexts, KeepTheToolsSpellingAndFillEveryStep) {
    const StepTextTable& texts = CreatureStepTexts();
    EXPECT_EQ(texts[0], (cooltext{"Creature move from left to right", "None"}));
    EXPECT_EQ(texts[1], (cooltext{"Crature animation without moving", "the behemot stands arms"}));
    EXPECT_EQ(texts[3].action, "creature suffers from hit");
    EXPECT_EQ(texts[4].action, "Creature suffers from hit");
    EXPECT_EQ(texts[6], (cooltext{"Creature is being destroyed varian 2", "I has found it only at Beholders"}));
    EXPECT_EQ(texts[12], (cooltext{"Creature attack the hexagone of right a", "hand ot Hand"}));
    EXPECT_EQ(texts[17], (cooltext{"Creature attack hight corner a", "Magic or HandToHand for 2Hex(Dragon)"}));
    EXPECT_EQ(texts[21], (cooltext{"Static creature or Special power.", "Landing or end of movement of creature"}));
    for (const cooltext& text : texts) {
        EXPECT_FALSE(text.action.empty());
        EXPECT_FALSE(text.hint.empty());
    }
}

TEST(CreatureAnimationName, NamesEachStepShortlyAndNothingPastThem) {
    EXPECT_EQ(CreatureAnimationName(0), "Moving");
    EXPECT_EQ(CreatureAnimationName(1), "Mouse over");
    EXPECT_EQ(CreatureAnimationName(2), "Standing");
    EXPECT_EQ(CreatureAnimationName(15), "Shoot straight");
    EXPECT_EQ(CreatureAnimationName(21), "Stop moving");
    // An id one past the last step gives an empty name, not an error.
    EXPECT_EQ(CreatureAnimationName(22), "");
    // A set drops repeats, so its size equals StepCount only when no two steps share a name.
    std::set<std::string> names;
    for (std::uint32_t id = 0; id < StepCount; ++id) names.insert(CreatureAnimationName(id));
    EXPECT_EQ(names.size(), static_cast<std::size_t>(StepCount));
    EXPECT_FALSE(names.contains(""));
}

TEST_F(CreatureWizardTest, OpeningLeavesTheMainListAloneAndGreets) {
    wizard.Opening();

    ExpectUntouched();
    EXPECT_TRUE(wizard.Scratch().frames.empty());
    // The scratch copy starts with an empty list but takes over the main window's group table,
    // here filled with 99.
    EXPECT_EQ(wizard.Scratch().groupIds[0], 99);
    EXPECT_EQ(wizard.StepIndex(), 0);
    EXPECT_EQ(wizard.StepTexts(), CreatureStepTexts());
    EXPECT_EQ(prompter.calls, (std::vector<FakePrompter::Call>{{"message", OpeningText, "!", ""}}));
}

TEST_F(CreatureWizardTest, ButtonsAndTextsFollowTheStep) {
    wizard.Opening();
    EXPECT_FALSE(wizard.PreviousEnabled());
    EXPECT_EQ(wizard.NextCaption(), "Next step");
    EXPECT_EQ(wizard.CurrentText(), CreatureStepTexts()[0]);

    wizard.Previous();  // the disabled button can do nothing
    EXPECT_EQ(wizard.StepIndex(), 0);

    // The loop ends at step 20 because step 21 is the first one whose caption changes to
    // "Finished".
    for (int step = 1; step <= 20; ++step) {
        wizard.Next();
        EXPECT_EQ(wizard.StepIndex(), step);
        EXPECT_TRUE(wizard.PreviousEnabled());
        EXPECT_EQ(wizard.NextCaption(), "Next step");
        EXPECT_EQ(wizard.CurrentText(), CreatureStepTexts()[static_cast<std::size_t>(step)]);
    }
    wizard.Next();
    EXPECT_EQ(wizard.StepIndex(), 21);
    EXPECT_EQ(wizard.NextCaption(), "Finished");
    // Reaching the last step does not close the wizard; that takes one more Next.
    EXPECT_FALSE(wizard.closed());
}

// The file a is used on steps 0 and 2 and is marked only in the second group, so the mark belongs
// to the list entry and not to the path. Steps without files leave neither a separator nor an id.
TEST_F(CreatureWizardTest, StepsWithFilesBecomeGroupsWithTheStepAsId) {
    std::string a = Frame("a.bmp"), b = Frame("b.bmp"), c = Frame("c.bmp"), d = Frame("d.bmp");
    wizard.Opening();
    FinishWith({{0, {a, b}}, {2, {c, a}}, {5, {d}}});

    std::vector<FrameEntry> expected = {
        {a, false}, {b, false}, {GroupSeparator, false},
        {c, true},  {a, true},  {GroupSeparator, false},
        {d, false}, {GroupSeparator, false},
    };
    EXPECT_EQ(workspace.frames.entries(), expected);
    EXPECT_EQ(workspace.separatorCountText, "3");
    // The table is indexed by the group's place in the list, not by its step: the third group,
    // made on step 5, puts 5 into slot 2.
    EXPECT_EQ(workspace.groupIds[0], 0);
    EXPECT_EQ(workspace.groupIds[1], 2);
    EXPECT_EQ(workspace.groupIds[2], 5);
    // Slots past the last group keep the value they had before the wizard.
    for (std::size_t k = 3; k < workspace.groupIds.size(); ++k) EXPECT_EQ(workspace.groupIds[k], 99) << k;
    EXPECT_EQ(wizard.StepIndex(), 22);
    EXPECT_TRUE(wizard.finished());
    EXPECT_TRUE(wizard.closed());
}

TEST_F(CreatureWizardTest, EveryStepFilledGivesAllTwentyTwoGroupsAndMarksOnlySteps1And2) {
    std::map<int, std::vector<std::string>> files;
    for (int step = 0; step < StepCount; ++step) files[step] = {Frame("s" + std::to_string(step) + ".bmp")};
    wizard.Opening();
    FinishWith(files);

    // One frame and one separator for each of the 22 steps makes 44 entries. Step 5, for example,
    // has its frame at 10 and its separator at 11. The assert stops the test before the loop reads
    // positions that are not there.
    ASSERT_EQ(workspace.frames.size(), 2 * StepCount);
    for (int step = 0; step < StepCount; ++step) {
        const FrameEntry& frame = workspace.frames.at(2 * step);
        EXPECT_EQ(frame.text, files[step].front());
        EXPECT_EQ(frame.mark, step == 1 || step == 2) << step;
        EXPECT_TRUE(workspace.frames.at(2 * step + 1).IsSeparator());
        EXPECT_EQ(workspace.groupIds[static_cast<std::size_t>(step)], step);
    }
}

// Step 2 is left empty between two filled steps, and step 3 holds one path twice, so the test
// would notice files moving to a neighbour or repeats being merged.
TEST_F(CreatureWizardTest, MovingBackAndForthKeepsEachStepsFiles) {
    std::string a = Frame("a.bmp"), b = Frame("b.bmp"), c = Frame("c.bmp");
    wizard.Opening();
    GoTo(1);
    wizard.AddFiles({c});
    GoTo(3);
    wizard.AddFiles({a, b, a});
    wizard.Previous();
    wizard.Previous();
    EXPECT_EQ(wizard.ListBox1(), std::vector<std::string>{c});
    wizard.Next();
    EXPECT_TRUE(wizard.ListBox1().empty());
    wizard.Next();
    EXPECT_EQ(wizard.StepIndex(), 3);
    EXPECT_EQ(wizard.ListBox1(), (std::vector<std::string>{a, b, a}));
    // Nothing reaches the main workspace before the end.
    ExpectUntouched();
}

TEST_F(CreatureWizardTest, AbortAsksAndLeavesNoTrace) {
    std::string a = Frame("a.bmp");
    wizard.Opening();
    wizard.AddFiles({a});
    wizard.Next();
    wizard.AddFiles({a});
    // Drops the greeting, so that the comparison further down sees the abort questions alone.
    prompter.calls.clear();

    // A refused question must leave the wizard open with its files in place.
    prompter.answers = {false};
    EXPECT_FALSE(wizard.Abort());
    EXPECT_FALSE(wizard.closed());
    EXPECT_EQ(wizard.ListBox1(), std::vector<std::string>{a});

    prompter.answers = {true};
    EXPECT_TRUE(wizard.Abort());
    EXPECT_TRUE(wizard.closed());
    EXPECT_FALSE(wizard.finished());
    // One question for the refused try and one for the accepted try, with no message besides.
    EXPECT_EQ(prompter.calls, (std::vector<FakePrompter::Call>(2, {"confirm", AbortQuestion, "?", ""})));
    // An accepted abort empties the file lists of all steps, not just of the one shown.
    for (const auto& files : wizard.StepFiles()) EXPECT_TRUE(files.empty());
    // The list, the table, the options (no creature options, no fixed size from the file) and
    // the working folder are all as they were.
    ExpectUntouched();
}

TEST_F(CreatureWizardTest, ClosingWithTheCloseBoxLeavesNoTraceWithoutAsking) {
    std::string a = Frame("a.bmp");
    wizard.Opening();
    GoTo(4);
    wizard.AddFiles({a});
    // With the greeting cleared, an empty call list afterwards proves that closing asked nothing.
    prompter.calls.clear();

    wizard.Close();
    wizard.Next();  // a closed wizard does nothing more

    EXPECT_TRUE(prompter.calls.empty());
    ExpectUntouched();
    EXPECT_FALSE(wizard.finished());
}

TEST_F(CreatureWizardTest, FinishingSetsTheCreatureOptions) {
    // A lone file puts its own size into the scratch settings. At 20 by 10 it could not be
    // mistaken for the 450 by 400 expected after finishing.
    std::string a = Frame("a.bmp", 20, 10);
    wizard.Opening();
    FinishWith({{1, {a}}});

    const model::Settings& s = workspace.settings;
    EXPECT_EQ(s.monsterType.itemIndex, model::MonsterTypeCustom);
    EXPECT_TRUE(s.monsterType.enabled) << "\"Type of monster\" follows the DEF type $42";
    EXPECT_EQ(s.encoding.itemIndex, 0);
    EXPECT_EQ(s.defType.itemIndex, 7);
    EXPECT_EQ(s.fixedWidth.text, "450");
    EXPECT_EQ(s.fixedHeight.text, "400");
    EXPECT_TRUE(s.shadow.checked);
    EXPECT_TRUE(s.lightBorder.checked);
    EXPECT_TRUE(s.fixedSize.checked);
    EXPECT_TRUE(s.fixedWidth.enabled);  // fixedSize's click reaction ran
    EXPECT_TRUE(s.fixedHeight.enabled);
    EXPECT_FALSE(s.fixedOffsetX.checked);
    EXPECT_EQ(s.offsetX.text, "Auto");
    // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
    // recorded.
    ASSERT_FALSE(prompter.calls.empty());
    EXPECT_EQ(prompter.calls.back(), (FakePrompter::Call{"message", FinishedText, "!", ""}));
}

// The last page's check boxes: each option is set as its box says, whatever the main window
// held before.
TEST_F(CreatureWizardTest, FinishingSetsOnlyTheOptionsTicked) {
    struct Case {
        CreatureOptions options;
        bool before;  // the main window's three boxes before the wizard
    };
    // Between them the rows take each of the three boxes from ticked to unticked and from unticked
    // to ticked, so neither direction can pass by luck.
    const Case cases[] = {
        {{false, false, false}, true},
        {{false, true, true}, false},
        {{true, false, true}, false},
        {{true, true, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.options.shadow << c.options.lightBorder << c.options.fixedSize);
        // The rows share one workspace and one wizard, so the settings are reset here, and Opening
        // below brings the finished wizard back to its first step.
        workspace.settings = model::Settings();
        // 7 and 8 differ from 450 and 400, which shows whether an unticked fixed size leaves the
        // old numbers in place.
        workspace.settings.fixedWidth.text = "7";
        workspace.settings.fixedHeight.text = "8";
        for (model::Check box : {model::Check::Shadow, model::Check::LightBorder, model::Check::FixedSize})
            workspace.settings.SetChecked(box, c.before);
        wizard.Opening();
        wizard.SetOptions(c.options);
        FinishWith({});
        const model::Settings& s = workspace.settings;
        EXPECT_EQ(s.shadow.checked, c.options.shadow);
        EXPECT_EQ(s.lightBorder.checked, c.options.lightBorder);
        EXPECT_EQ(s.fixedSize.checked, c.options.fixedSize);
        EXPECT_EQ(s.fixedWidth.enabled, c.options.fixedSize);
        EXPECT_EQ(s.fixedWidth.text, c.options.fixedSize ? "450" : "7");
        EXPECT_EQ(s.fixedHeight.text, c.options.fixedSize ? "400" : "8");
        EXPECT_EQ(s.defType.itemIndex, model::kFormatsMonsters) << "the creature's DEF type whatever the boxes";
    }
}

TEST_F(CreatureWizardTest, FinishingKeepsAnEnabledMonsterBoxAndAlreadyTickedBoxes) {
    workspace.settings.UserPick(model::Combo::DefType, 7);  // enables "Type of monster"
    workspace.settings.SetChecked(model::Check::FixedSize, true);
    workspace.settings.fixedWidth.enabled = false;  // a state only the click reaction would change
    wizard.Opening();
    // Finishing sets a DEF type that is already chosen and ticks a box that is already ticked.
    FinishWith({});

    EXPECT_TRUE(workspace.settings.monsterType.enabled);
    EXPECT_EQ(workspace.settings.monsterType.itemIndex, model::MonsterTypeCustom);
    EXPECT_FALSE(workspace.settings.fixedWidth.enabled);  // fixedSize did not change, so no click reaction
}

// The old frame and separator go, since finishing replaces the list even with an empty one. No
// group is made, so no slot of the id table is written.
TEST_F(CreatureWizardTest, FinishingWithNoFilesEmptiesTheListKeepsTheTableButSetsTheOptions) {
    wizard.Opening();
    FinishWith({});

    EXPECT_TRUE(workspace.frames.empty());
    for (auto id : workspace.groupIds) EXPECT_EQ(id, 99);
    EXPECT_EQ(workspace.settings.defType.itemIndex, 7);
    EXPECT_EQ(workspace.settings.fixedWidth.text, "450");
    EXPECT_TRUE(workspace.settings.fixedSize.checked);
    EXPECT_EQ(prompter.calls,
              (std::vector<FakePrompter::Call>{{"message", OpeningText, "!", ""}, {"message", FinishedText, "!", ""}}));
    EXPECT_TRUE(wizard.finished());
}

TEST_F(CreatureWizardTest, AddingFilesAppendsInDialogOrderAndMovesTheWorkingFolder) {
    std::string a = Frame("frames/a.bmp"), b = Frame("frames/b.bmp");
    wizard.Opening();
    wizard.AddFiles({b, a});
    wizard.AddFiles({b});
    EXPECT_EQ(wizard.ListBox1(), (std::vector<std::string>{b, a, b}));
    // The folder is taken from the added files, one level below the folder the workspace was
    // started in.
    EXPECT_EQ(wizard.Scratch().workingFolder, dir.path() / "frames");

    wizard.AddFiles({});  // cancelled: the folder stays
    EXPECT_EQ(wizard.Scratch().workingFolder, dir.path() / "frames");
    // The main window's folder follows on "Finished" only.
    EXPECT_EQ(workspace.workingFolder, dir.path());
    GoTo(StepCount - 1);
    wizard.Next();
    EXPECT_EQ(workspace.workingFolder, dir.path() / "frames");
    // Finishing moves only the working folder; the start folder stays where Start put it.
    EXPECT_EQ(workspace.startFolder, dir.path());
}

TEST_F(CreatureWizardTest, TheOnlyFileOfAStepGivesTheFixedSizeOfTheWizardsCopy) {
    std::string big = Frame("big.bmp", 123, 45), small = Frame("small.bmp", 8, 9);
    wizard.Opening();
    // This refers to the live scratch settings, so the checks below see what each AddFiles call
    // changed.
    const model::Settings& s = wizard.Scratch().settings;

    wizard.AddFiles({big, small});  // two at once: no size
    EXPECT_EQ(s.fixedWidth.text, "0");
    wizard.Next();

    wizard.AddFiles({big});
    EXPECT_EQ(s.fixedWidth.text, "123");
    EXPECT_EQ(s.fixedHeight.text, "45");

    // The new file is 8 wide, so a width still at 123 shows that the size is read only while the
    // step holds a single file.
    wizard.AddFiles({small});  // now two entries: unchanged
    EXPECT_EQ(s.fixedWidth.text, "123");

    // A step whose one file was added earlier: Cancel in the dialog reads it again.
    wizard.Next();
    wizard.AddFiles({small});
    wizard.AddFiles({});
    EXPECT_EQ(s.fixedWidth.text, "8");
    EXPECT_EQ(s.fixedHeight.text, "9");
    ExpectUntouched();
}

TEST_F(CreatureWizardTest, AnUnreadableOnlyFileRaisesTheIoErrorAndStaysListed) {
    std::string missing = (dir / "missing.bmp").string();
    // Five bytes starting with the BMP signature are fewer than the 14 of a BMP file header, so
    // reading the size runs off the end of the file.
    std::string shortFile = dir.Write("short.bmp", {'B', 'M', 1, 2, 3}).string();
    wizard.Opening();

    try {
        wizard.AddFiles({missing});
        FAIL() << "no error";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "File not found");
        EXPECT_EQ(e.detail(), missing);
    }
    // The path joins the list before its size is read, so the error does not take it out again.
    EXPECT_EQ(wizard.ListBox1(), std::vector<std::string>{missing});
    EXPECT_EQ(wizard.Scratch().settings.fixedWidth.text, "0");

    // A new step has an empty list, which makes the short file its only one and so has it read.
    wizard.Next();
    try {
        wizard.AddFiles({shortFile});
        FAIL() << "no error";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "Read beyond end of file");
    }
    EXPECT_EQ(wizard.ListBox1(), std::vector<std::string>{shortFile});
}

TEST_F(CreatureWizardTest, DeletingRemovesTheSelectedRowsAndPlacesTheCaret) {
    // newCaret is empty when nothing was deleted and -1 when no row is left. Otherwise the
    // expected value is the old caret less one, kept between 0 and the last remaining row:
    // deleting rows 1, 3 and 4 with the caret at 4 gives 3, which is cut to 1 because two rows
    // remain.
    struct Case {
        std::vector<int> selected;
        int caret;
        std::vector<std::string> left;
        std::optional<int> newCaret;
    };
    const std::vector<Case> cases = {
        {{}, 2, {"a", "b", "c", "d", "e"}, std::nullopt},         // nothing selected: nothing happens
        {{2}, 2, {"a", "b", "d", "e"}, 1},                         // the row before the caret
        {{0}, 0, {"b", "c", "d", "e"}, 0},                         // row 0 stays 0
        {{1, 3, 4}, 4, {"a", "c"}, 1},                             // past the end: the last row
        {{4, 0, 4}, 4, {"b", "c", "d"}, 2},                        // any order, repeats
        {{1}, -1, {"a", "c", "d", "e"}, 0},                        // no caret
        {{0, 1, 2, 3, 4}, 2, {}, -1},                              // all gone
    };
    for (const Case& c : cases) {
        // Opening again starts from empty lists; without it the five rows would pile up from case
        // to case.
        wizard.Opening();
        // These names need no files on disk, because several files added at once are not opened
        // for their size.
        wizard.AddFiles({"a", "b", "c", "d", "e"});
        EXPECT_EQ(wizard.DeleteFiles(c.selected, c.caret), c.newCaret) << ::testing::PrintToString(c.selected);
        EXPECT_EQ(wizard.ListBox1(), c.left) << ::testing::PrintToString(c.selected);
    }
}

TEST_F(CreatureWizardTest, EmptyingAStepPutsZeroIntoTheFixedSize) {
    std::string a = Frame("a.bmp", 30, 40);
    wizard.Opening();
    const model::Settings& s = wizard.Scratch().settings;
    wizard.AddFiles({a});
    ASSERT_EQ(s.fixedWidth.text, "30");

    // Deleting the only row returns -1 for the caret and sets both size fields to 0 instead of
    // keeping 30 by 40.
    EXPECT_EQ(wizard.DeleteFiles({0}, 0), -1);
    EXPECT_EQ(s.fixedWidth.text, "0");
    EXPECT_EQ(s.fixedHeight.text, "0");

    // Removing some but not all leaves the fields alone.
    wizard.AddFiles({a});
    wizard.AddFiles({a});
    // One of two rows goes, so the step is not empty and the width read from the first file stays
    // at 30.
    wizard.DeleteFiles({1}, 1);
    EXPECT_EQ(s.fixedWidth.text, "30");
}

}  // namespace
}  // namespace spriteloom::wizard
