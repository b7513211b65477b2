/*
 * Checks how a folder of frame pictures becomes a frame list with groups, and the name order it
 * relies on. Most tests write small pictures into a temporary folder, run LoadFrameFolder on it
 * and read the result back from the workspace: entries, group ids, monster type and sizes. The
 * refusal tests expect a ToolError whose detail is the path at fault. ReadFrameFolder is also
 * called alone, where only the listing matters and no workspace is filled.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/ToolError.h"
#include "model/Workspace.h"
#include "projects/FrameFolder.h"
#include "projects/NaturalOrder.h"
#include "support/BmpBuilder.h"
#include "support/PngBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::projects {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(NaturalOrder, NumbersByValueLettersWithoutCaseAndAFixedOrderForTies) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> sorted;
    };
    // The last case sets a number of 21 digits against one of 20, so the longer one is larger
    // although its first digit is smaller.
    const Case cases[] = {
        {{"walk10.bmp", "walk2.bmp", "Walk3.bmp", "walk1.bmp"}, {"walk1.bmp", "walk2.bmp", "Walk3.bmp", "walk10.bmp"}},
        {{"10-fly", "2-walk", "00-idle", "02b"}, {"00-idle", "2-walk", "02b", "10-fly"}},
        // Equal but for zeros or case: fewer zeros first, then the bytes.
        {{"a01", "a1", "a001"}, {"a1", "a01", "a001"}},
        {{"b", "B", "a"}, {"a", "B", "b"}},
        {{"frame1", "frame", "frame01x", "frame1a"}, {"frame", "frame1", "frame1a", "frame01x"}},
        // Numbers longer than any integer type still compare by value.
        {{"x123456789012345678901", "x99999999999999999999"}, {"x99999999999999999999", "x123456789012345678901"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names = c.names;
        // std::sort needs a strict ordering, so a name must not be less than itself; the loop
        // below checks that for every name, as a comparison breaking it would make the sort
        // undefined.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
        EXPECT_EQ(names, c.sorted);
        for (const std::string& n : c.names) EXPECT_FALSE(NaturalLess(n, n)) << n;
    }
}

// Each test gets its own empty folder and a workspace started in it, so the working folder is the
// parent of the folders that the tests load.
class FrameFolderTest : public ::testing::Test {
protected:
    FrameFolderTest() { workspace.Start(dir.path()); }

    fs::path Frame(const std::string& name, int width = 10, int height = 8) {
        const auto image = testing::MakeImage(width, height, 9);
        // The ending is compared with its case: only ".png" gets PNG bytes, so walk2.Png below
        // holds BMP bytes under a PNG name.
        if (name.ends_with(".png")) return dir.Write(name, testing::IndexedPngBytes(image));
        return dir.Write(name, testing::BmpBytes(image));
    }

    // The file names of the list's frames, separators as "|".
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : workspace.frames.entries())
            out.push_back(e.IsSeparator() ? "|" : fs::path(e.text).filename().string());
        return out;
    }

    TempDir dir;
    model::Workspace workspace;
};

TEST_F(FrameFolderTest, NumberedSubfoldersAreGroupsWithTheirIdsAndFramesInNaturalOrder) {
    // Files are written out of order on purpose of the check: the list must come out as 0, 2, 10
    // and, within walk, 1, 2, 10. The size expected below, 31 x 17, is that of idle1.png, the
    // first frame of the finished list; the walk frames are 10 x 8.
    Frame("mob/10-fly/fly10.bmp", 31, 17);
    Frame("mob/10-fly/fly2.BMP");
    Frame("mob/00-idle/idle1.png", 31, 17);
    Frame("mob/02-walk/walk10.bmp");
    Frame("mob/02-walk/walk2.Png");
    Frame("mob/02-walk/walk1.bmp");
    dir.WriteText("mob/02-walk/notes.txt", "not a frame");
    Frame("mob/02-walk/.walk0.bmp");   // hidden: an editor's copy
    Frame("mob/.cache/x.bmp");         // hidden folder
    fs::create_directories(dir / "mob/05-empty");  // no frames: no group
    Frame("mob/02-walk/deeper/walk0.bmp");          // below a group folder

    // The trailing slash leaves the path without a last file name, yet the DEF must still be
    // called mob.def and the working folder must be the parent of mob.
    const FrameFolder listing = LoadFrameFolder(workspace, dir / "mob/");
    EXPECT_EQ(Names(), (std::vector<std::string>{"idle1.png", "|", "walk1.bmp", "walk2.Png", "walk10.bmp", "|",
                                                 "fly2.BMP", "fly10.bmp", "|"}));
    // The next line reads groups[1], so a wrong count has to end the test here.
    ASSERT_EQ(listing.groups.size(), 3u);
    EXPECT_EQ(listing.groups[1].folder, dir / "mob/02-walk");
    // The ids 0, 2 and 10 leave gaps that counting cannot produce, so they are held in the Custom
    // table.
    EXPECT_EQ(workspace.settings.monsterType.itemIndex, model::MonsterTypeCustom);
    EXPECT_EQ(workspace.groupIds[0], 0);
    EXPECT_EQ(workspace.groupIds[1], 2);
    EXPECT_EQ(workspace.groupIds[2], 10);
    EXPECT_EQ(workspace.settings.defFile.text, "mob.def");
    EXPECT_EQ(workspace.workingFolder, dir.path());
    EXPECT_EQ(workspace.settings.fixedWidth.text, "31");
    EXPECT_EQ(workspace.settings.fixedHeight.text, "17");
    // One separator closes each group, the last one too: three groups, three separators.
    EXPECT_EQ(workspace.separatorCountText, "3");
    // Start values otherwise.
    model::Settings start;
    EXPECT_EQ(workspace.settings.defType.itemIndex, start.defType.itemIndex);
    EXPECT_EQ(workspace.settings.encoding.itemIndex, start.encoding.itemIndex);
    EXPECT_FALSE(workspace.settings.IsChecked(model::Check::FixedSize));
}

TEST_F(FrameFolderTest, GroupIdsCountedAsTheRulesCountThemNeedNoCustom) {
    struct Case {
        std::vector<std::string> folders;
        int monsterType;
        int firstId;
    };
    // A monster type of -1 means that the first id alone is enough and the rest follow by
    // counting. From 5 the next id is 7, so 5 and 7 pass without Custom, while 6 and 7, though
    // neighbours, need it.
    const Case cases[] = {
        {{"walk", "idle"}, -1, 0},          // no numbers: counted from 0, natural order
        {{"3-a", "4-b", "5-c"}, -1, 3},     // numbers that count from 3
        {{"5-a", "7-b"}, -1, 5},            // the rules skip 6
        {{"6-a", "7-b"}, model::MonsterTypeCustom, 6},
    };
    for (const Case& c : cases) {
        // A fresh folder and workspace for each case; otherwise the group folders of the case
        // before would be counted in.
        TempDir here;
        for (const std::string& f : c.folders) here.Write("in/" + f + "/a.bmp", testing::BmpBytes(testing::MakeImage(4, 4, 9)));
        model::Workspace ws;
        ws.Start(here.path());
        LoadFrameFolder(ws, here / "in");
        EXPECT_EQ(ws.settings.monsterType.itemIndex, c.monsterType) << c.folders[0];
        EXPECT_EQ(ws.groupIds[0], c.firstId) << c.folders[0];
    }
}

TEST_F(FrameFolderTest, AFolderWithoutGroupFoldersIsOneGroup) {
    // t10 is written before t9 to show that the order comes from the names. The empty subfolder
    // does not count as a group folder, so the frames beside it are no conflict and the whole
    // folder closes as one group.
    Frame("tiles/t10.bmp", 32, 32);
    Frame("tiles/t9.bmp", 32, 32);
    fs::create_directories(dir / "tiles/unused");
    LoadFrameFolder(workspace, dir / "tiles");
    EXPECT_EQ(Names(), (std::vector<std::string>{"t9.bmp", "t10.bmp", "|"}));
    EXPECT_EQ(workspace.settings.monsterType.itemIndex, -1);
    EXPECT_EQ(workspace.frames.at(0).text, (dir / "tiles" / "t9.bmp").string());
}

TEST_F(FrameFolderTest, RefusesFoldersItCannotMakeGroupsOf) {
    struct Case {
        const char* what;
        std::vector<std::string> frames;
        std::string text;
        std::string detail;  // relative to the folder "in"
    };
    // The id is the value of the leading digits, so 05 and 5 collide whatever follows them. The
    // detail names the entry at fault; where it is empty, the fault is the folder itself.
    const Case cases[] = {
        {"no frames", {"readme.txt"}, "The folder holds no BMP or PNG frames", ""},
        {"frames beside groups", {"top.bmp", "00-a/a.bmp"}, "The folder holds group folders and frames of its own", "top.bmp"},
        {"a group without a number", {"00-a/a.bmp", "walk/a.bmp"}, "The group folder's name starts with no number", "walk"},
        {"a number twice", {"05-attack/a.bmp", "5_attack/a.bmp"}, "The group folders 05-attack and 5_attack both give the id 5", "5_attack"},
        {"a number too large", {"256-a/a.bmp"}, "The group folder's number 256 is more than a group id may be", "256-a"},
    };
    for (const Case& c : cases) {
        TempDir here;
        fs::create_directories(here / "in");
        for (const std::string& f : c.frames) {
            if (f.ends_with(".txt")) here.WriteText("in/" + f, "x");
            else here.Write("in/" + f, testing::BmpBytes(testing::MakeImage(4, 4, 9)));
        }
        model::Workspace ws;
        ws.Start(here.path());
        try {
            LoadFrameFolder(ws, here / "in");
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const ToolError& e) {
            // Only the beginning is compared, so the message may go on after it.
            EXPECT_TRUE(e.text().starts_with(c.text)) << c.what << ": " << e.text();
            // The empty detail is handled apart because joining an empty path would add a trailing
            // separator, and "in/" is not the string "in".
            EXPECT_EQ(e.detail(), (c.detail.empty() ? here / "in" : here / "in" / c.detail).string()) << c.what;
        }
    }
}

#ifndef _WIN32
// A name with a frame's ending that cannot be read as one is refused, naming it, in the folder
// and in a group folder; hidden names stay skipped whatever they are.
TEST_F(FrameFolderTest, AFrameThatIsNoFileIsRefusedNamingIt) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string text;
    };
    // The second link points at its own name and can never be resolved. Opening a pipe for reading
    // would normally wait for a writer, so a reader that did not look at the file's kind first
    // would hang here.
    const Case cases[] = {
        {"walk2.bmp", [](const fs::path& p) { fs::create_symlink("gone.bmp", p); },
         "File not found (a link to a file that does not exist)"},
        {"walk2.bmp", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, "Too many levels of symbolic links"},
        {"walk2.png", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "File access denied (a pipe; a frame is read from a regular file only)"},
        {"WALK2.BMP", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
         "File access denied (a device; a frame is read from a regular file only)"},
    };
    // "art" holds its frames directly, while "mob/1-walk" is a group folder one level down; both
    // ways of listing must refuse the same names.
    for (const char* folder : {"art", "mob/1-walk"}) {
        for (const Case& c : cases) {
            // Both trees are cleared, since a bad entry or its hidden copy left by the case before
            // would change the outcome of this one.
            fs::remove_all(dir / "art");
            fs::remove_all(dir / "mob");
            Frame(std::string(folder) + "/walk1.bmp");
            Frame(std::string(folder) + "/walk3.bmp");
            const fs::path bad = dir / (std::string(folder) + "/" + c.name);
            c.make(bad);
            // The input is the first part of the path: "mob/1-walk" gives "mob". "art" has no
            // slash, so find returns npos and substr keeps the whole name.
            const fs::path input = dir / std::string(folder).substr(0, std::string(folder).find('/'));
            try {
                ReadFrameFolder(input);
                ADD_FAILURE() << "read: " << bad;
            } catch (const ToolError& e) {
                EXPECT_EQ(e.text(), c.text) << bad;
                EXPECT_EQ(e.detail(), bad.string());
            }
            // Hidden, the same is left out.
            fs::rename(bad, bad.parent_path() / (std::string(".") + c.name));
            // walk1 and walk3 remain, so hiding the bad entry takes away that entry and nothing
            // else.
            EXPECT_EQ(ReadFrameFolder(input).groups.at(0).frames.size(), 2u) << bad;
        }
    }
}
#endif

TEST_F(FrameFolderTest, CustomIdsForMoreThan22GroupsAreRefused) {
    // The folders are numbered 0, 2, 4 up to 44. The gaps make Custom necessary, and 23 groups are
    // one more than its table holds.
    for (int g = 0; g < 23; ++g) Frame("in/" + std::to_string(2 * g) + "/a.bmp", 2, 2);
    try {
        LoadFrameFolder(workspace, dir / "in");
        ADD_FAILURE() << "not refused";
    } catch (const ToolError& e) {
        EXPECT_NE(e.text().find("\"Custom\" holds the ids of 22 groups; this folder has 23"), std::string::npos) << e.text();
    }
}

}  // namespace
}  // namespace spriteloom::projects
