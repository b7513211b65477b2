/*
 * Checks how a list of dropped paths is sorted into a project, frames and DEF files, and how a
 * project is saved over an existing file. The sorting tests need only paths on disk, so the files
 * hold a dummy byte. The saving tests share a workspace and a prompter with scripted answers; each
 * sets the answer first, saves, then compares the file and the recorded questions.
 */
#include <gtest/gtest.h>

#include "projects/DefList.h"
#include "projects/DroppedFiles.h"
#include "projects/SaveDefListAs.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::projects {
namespace {

using testing::FakePrompter;

TEST(DroppedFiles, AProjectIsLoadedAloneOtherwiseTheFilesAreAdded) {
    testing::TempDir dir;
    const auto a = dir.WriteText("a.bmp", "x"), b = dir.WriteText("b.BMP", "x");
    const auto project = dir.WriteText("walk.H3L", "x"), other = dir.WriteText("other.h3l", "x");
    std::filesystem::create_directory(dir / "folder");

    const auto def = dir.WriteText("walk.DEF", "x");
    // The frames keep the order they were dropped in (b before a), the ending's case does not
    // matter, and the folder appears in no list.
    DroppedFiles frames = SortDroppedFiles({b, dir / "folder", def, a});
    EXPECT_FALSE(frames.project);
    EXPECT_EQ(frames.frames, (std::vector<std::string>{b.string(), a.string()}));
    EXPECT_EQ(frames.defs, (std::vector<std::filesystem::path>{def}));  // shown, not added

    // The first project in the list wins: other.h3l is passed over and the frames around it are
    // dropped.
    DroppedFiles withProject = SortDroppedFiles({a, project, other, b});
    EXPECT_EQ(withProject.project, project);
    EXPECT_TRUE(withProject.frames.empty());

    EXPECT_TRUE(IsProjectFile("x/p.h3l"));
    EXPECT_TRUE(IsProjectFile("p.H3l"));
    EXPECT_TRUE(IsProjectFile("walk.json"));
    EXPECT_TRUE(IsProjectFile("walk.aseprite"));
    EXPECT_TRUE(IsProjectFile("art/WALK.ASE"));
    EXPECT_FALSE(IsProjectFile("walk.aseprite.png"));
    EXPECT_FALSE(IsProjectFile("p.h3l.bak"));
    // Only a real ending counts: a bare "h3l" has no dot, and "p.h3l.bak" ends in .bak.
    EXPECT_FALSE(IsProjectFile("h3l"));
}

class SaveDefListAsTest : public ::testing::Test {
protected:
    SaveDefListAsTest() {
        workspace.Start(dir.path());
        workspace.frames.Append((dir / "a.bmp").string());
    }
    testing::TempDir dir;
    model::Workspace workspace;
    FakePrompter prompter;
};

TEST_F(SaveDefListAsTest, AProjectThatIsThereIsReplacedOnlyWhenTheUserSaysSo) {
    const std::string old(677, 'p');
    const auto project = dir.WriteText("proj.h3l", old);

    prompter.answers = {false};
    EXPECT_EQ(SaveDefListAs(workspace, prompter, project), std::nullopt);
    EXPECT_EQ(testing::ReadText(project), old);
    // A save that the user refuses must leave the list as it was: still the one frame from the
    // constructor.
    EXPECT_EQ(workspace.frames.size(), 1);  // not even the closing separator
    EXPECT_EQ(prompter.calls, (std::vector<FakePrompter::Call>{
                                  {"confirm", "proj.h3l already exists.\nDo you want to replace it?", "Warning", ""}}));

    prompter.answers = {true};
    EXPECT_EQ(SaveDefListAs(workspace, prompter, project), project);
    EXPECT_EQ(testing::ReadText(project), DefListText(workspace));
}

TEST_F(SaveDefListAsTest, TheQuestionIsAboutTheFileWrittenNotTheNameChosen) {
    const auto written = dir.WriteText("proj.H3L", "old");
    prompter.answers = {false};
    EXPECT_EQ(SaveDefListAs(workspace, prompter, "proj.txt"), std::nullopt);  // relative: the working folder
    // Stops the test here if nothing was asked, since calls[0] is read next.
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].text, ReplaceQuestion(written));
    EXPECT_EQ(testing::ReadText(written), "old");

    // A new name asks nothing.
    prompter.calls.clear();
    EXPECT_EQ(SaveDefListAs(workspace, prompter, dir / "new.h3l"), dir / "new.h3l");
    EXPECT_TRUE(prompter.calls.empty());
}

}  // namespace
}  // namespace spriteloom::projects
