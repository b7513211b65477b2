// The one place that tells inputs apart: each kind by its path, and each loaded as its own
// loader loads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "projects/AnimationJson.h"
#include "projects/DefList.h"
#include "projects/LoadInput.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::projects {
namespace {

namespace fs = std::filesystem;
using testing::FakePrompter;
using testing::TempDir;

// Builds one input of each basic kind in a temporary folder: group folders, a single frame, an
// animation JSON, a whole project and one that is cut short. All the tests load through the same
// workspace, so a test that counts entries has to mind what was loaded before.
class LoadInputTest : public ::testing::Test {
protected:
    LoadInputTest() {
        const auto image = testing::MakeImage(6, 4, 3);
        dir.Write("walk/1-go/a.bmp", testing::BmpBytes(image));
        dir.Write("walk/1-go/b.bmp", testing::BmpBytes(image));
        dir.Write("walk/2-stop/c.bmp", testing::BmpBytes(image));
        dir.Write("f.bmp", testing::BmpBytes(image));
        dir.WriteText("anim.JSON", R"({"sequences": [{"group": 0, "frames": ["f.bmp", "f.bmp"]}]})");
        workspace.Start(dir.path());
        // The project's text is made from a second workspace, so the one under test stays as Start
        // left it.
        model::Workspace saved;
        saved.Start(dir.path());
        saved.frames.Append((dir / "f.bmp").string());
        saved.frames.AddSeparator();
        dir.WriteText("p.h3l", DefListText(saved));
        dir.WriteText("cut.h3l", "3\r\n");  // ends within its header
    }

    // Stands in for a user who gives no folder: the callback, which may be asked for one, returns
    // an empty string.
    LoadedInput Load(const fs::path& file, DefListVariant variant = DefListVariant::Current) {
        return LoadInput(workspace, prompter, InputChoice{file, variant}, [] { return std::string(); });
    }

    TempDir dir;
    model::Workspace workspace;
    FakePrompter prompter;
};

TEST_F(LoadInputTest, EachKindIsToldByItsPathAndLoadedWhole) {
    // Windows makes no symbolic link without a right users seldom have: Linux's own case.
    std::error_code linkError;
    // The overload with an error code does not throw, so a system that forbids links only loses
    // the "linked" case.
    fs::create_directory_symlink(dir / "walk", dir / "linked", linkError);
    const bool links = !linkError;
    fs::create_directory(dir / "frames.json");
    dir.Write("frames.json/x.bmp", testing::BmpBytes(testing::MakeImage(2, 2, 1)));
    struct Case {
        std::string input;
        InputKind kind;
        int entries;  // frames and separators loaded
        std::size_t groupFolders;
    };
    // Entries count the closing separators: walk has three frames in two groups, so 3 + 2 = 5;
    // anim.JSON has two frames and one separator; frames.json has one of each and no group folder,
    // as its frame lies directly in it.
    const Case cases[] = {
        {"p.h3l", InputKind::Project, 2, 0},
        {"anim.JSON", InputKind::AnimationJson, 3, 0},
        {"walk", InputKind::Folder, 5, 2},
        {"linked", InputKind::Folder, 5, 2},         // a link to a folder is the folder
        {"frames.json", InputKind::Folder, 2, 0},    // a folder whatever its name ends in
        {"notes.txt", InputKind::Project, 0, 0},     // anything else is a project
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
#ifndef _WIN32
        // Outside Windows the link must have been made; without this the "linked" case would be
        // skipped in silence.
        ASSERT_TRUE(links);
#endif
        if (c.input == "linked" && !links) continue;
        EXPECT_EQ(KindOfInput(dir / c.input), c.kind);
        // Zero entries marks a path whose kind alone is checked: notes.txt is never created, so
        // there is nothing to load.
        if (c.entries == 0) continue;
        // Starts the workspace afresh so that the count below is of this load.
        workspace.Start(dir.path());
        const LoadedInput loaded = Load(dir / c.input);
        EXPECT_EQ(loaded.kind, c.kind);
        EXPECT_TRUE(loaded.complete);
        EXPECT_EQ(workspace.frames.size(), c.entries);
        EXPECT_EQ(loaded.groupFolders.size(), c.groupFolders);
    }
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(LoadInputTest, AProjectReadInPartOrNotChosenIsNotComplete) {
    const LoadedInput cut = Load(dir / "cut.h3l");
    EXPECT_EQ(cut.kind, InputKind::Project);
    EXPECT_FALSE(cut.complete);
    EXPECT_FALSE(DefListLoadFailureText(cut.project).empty());

    // With no choice made the result still says Project, and the unset chosen flag tells it apart
    // from a project that was read only in part.
    const LoadedInput none = LoadInput(workspace, prompter, std::nullopt, {});
    EXPECT_EQ(none.kind, InputKind::Project);
    EXPECT_FALSE(none.complete);
    EXPECT_FALSE(none.project.chosen);

    // The old variant has no header: every line is a frame.
    dir.WriteText("old.h3l", (dir / "f.bmp").string() + "  0+\r\n");
    const LoadedInput old = Load(dir / "old.h3l", DefListVariant::Old);
    EXPECT_TRUE(old.complete);
    // One line gives two entries: the frame, and the separator that its "+" ending stands for.
    EXPECT_EQ(workspace.frames.size(), 2);
}

TEST_F(LoadInputTest, AnInputThatCannotBeReadRaisesNamingIt) {
    dir.WriteText("bad.json", "{");
    for (const char* name : {"bad.json", "empty"}) {
        SCOPED_TRACE(name);
        // The folder is made only on its own pass. It fails because it holds no frames, the JSON
        // because its brace is never closed.
        if (std::string(name) == "empty") fs::create_directory(dir / "empty");
        try {
            Load(dir / name);
            ADD_FAILURE() << "no failure";
        } catch (const ToolError& e) {
            EXPECT_NE(e.detail().find(name), std::string::npos) << e.detail();
        }
    }
}

}  // namespace
}  // namespace spriteloom::projects
