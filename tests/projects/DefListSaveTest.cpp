/*
 * Tests writing a workspace to a project file: the name the file gets, the header and frame lines,
 * and the cases in which nothing may be written. A save returns the path written, or no value for
 * an empty list, and makes the written file's folder the working folder. DefListText builds the
 * same text without a file and refuses the same line breaks. A save that throws must leave the old
 * project's bytes as they were and no extra file beside it.
 */
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <gtest/gtest.h>

#include "model/ToolError.h"
#include "projects/DefList.h"
#include "projects/ProjectFixture.h"

namespace spriteloom::projects {
namespace {

using model::Check;
using model::Combo;
using model::Edit;
using model::GroupSeparator;
using testing_support::ProjectTest;

TEST(H3lFileName, ChangesTheExtensionToH3L) {
    // Only the last extension of the file name itself is replaced, so proj.h3l.bak keeps its inner
    // h3l, a lone dot at the end is dropped, and the dot in my.dir is left alone because it
    // belongs to a folder.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/proj.txt", "/p/proj.H3L"},   {"/p/proj", "/p/proj.H3L"},
        {"/p/proj.", "/p/proj.H3L"},      {"/p/my.dir/proj", "/p/my.dir/proj.H3L"},
        {"/p/proj.h3l.bak", "/p/proj.h3l.H3L"},
        // Already a project name: kept, so saving over a file replaces that very file.
        {"/p/proj.h3l", "/p/proj.h3l"},   {"/p/proj.H3l", "/p/proj.H3l"}, {"/p/proj.H3L", "/p/proj.H3L"},
    };
    for (auto [chosen, written] : cases) EXPECT_EQ(H3lFileName(chosen), std::filesystem::path(written)) << chosen;
}

TEST_F(ProjectTest, SavingAnEmptyListDoesNothing) {
    workspace.workingFolder = "/elsewhere";
    EXPECT_EQ(SaveDefList(workspace, dir / "proj.h3l"), std::nullopt);
    EXPECT_TRUE(dir.Snapshot().empty());
    EXPECT_EQ(workspace.workingFolder, "/elsewhere");
}

TEST_F(ProjectTest, WritesTheHeaderAndTheFrameLines) {
    model::Settings& s = workspace.settings;
    s.SetItemIndex(Combo::Encoding, 3);
    s.SetItemIndex(Combo::DefType, 7);
    s.SetItemIndex(Combo::MonsterType, 14);
    s.edit(Edit::DefFile).text = "out\\My.def";
    s.SetChecked(Check::Shadow, true);
    s.SetChecked(Check::FixedSize, true);
    s.edit(Edit::FixedWidth).text = "450";
    s.edit(Edit::FixedHeight).text = "400";
    s.edit(Edit::NameMask).text = "ab";
    s.SetChecked(Check::PaletteCheck, true);
    s.SetChecked(Check::FixedOffsetY, true);
    s.edit(Edit::OffsetY).text = "-12";

    // A separator at the top, frames ending .PCX and .BMP, two separators in a row, and a last
    // frame with no separator after it.
    for (const char* e : {"", "C:\\art\\a.PCX", "C:\\art\\b.BMP", "", "", "/art/c.bmp", "", "d.bmp"})
        workspace.frames.Append(*e ? e : GroupSeparator, true);
    // Ids go to groups in list order, and a separator without a frame counts as a group: 10 for
    // the one at the top, 20 for a and b, 30 for the second of the pair, 40 for c, 255 for d. No
    // sixth group exists, so 6 is not written.
    workspace.groupIds = {10, 20, 30, 40, 255, 6};

    auto written = SaveDefList(workspace, dir / "proj.txt");
    ASSERT_EQ(written, dir / "proj.H3L");
    EXPECT_EQ(testing::ReadText(*written),
              "3\r\n7\r\nout\\My.def\r\nTRUE\r\nFALSE\r\nTRUE\r\n450\r\n400\r\nab\r\n14\r\nTRUE\r\nFALSE\r\nTRUE\r\n"
              "Auto\r\n-12\r\n"
              "  10+\r\n"
              "C:\\art\\a.bmp\r\n"
              "C:\\art\\b.bmp  20+\r\n"
              "  30+\r\n"
              "/art/c.bmp  40+\r\n"
              "d.bmp  255+\r\n");
    EXPECT_EQ(DefListText(workspace), testing::ReadText(*written)) << "the text without the file";
    EXPECT_TRUE(workspace.frames.EndsWithSeparator()) << "the trailing separator stays in the list";
    // Eight entries were added above; the ninth is the separator with which the save closes the
    // group of d.bmp.
    EXPECT_EQ(workspace.frames.size(), 9);
    EXPECT_EQ(workspace.separatorCountText, "5");
    EXPECT_EQ(workspace.workingFolder, dir.path());
}

TEST_F(ProjectTest, GroupsPastTheTableAreWrittenWithoutId) {
    for (int g = 0; g < 24; ++g) {
        if (g != 23) workspace.frames.Append("f" + std::to_string(g) + ".bmp");
        workspace.frames.AddSeparator();
    }
    for (int g = 0; g < model::GroupIdTableSize; ++g) workspace.groupIds[g] = static_cast<std::uint8_t>(100 + g);
    auto written = SaveDefList(workspace, dir / "proj.h3l");
    ASSERT_TRUE(written);
    std::string text = testing::ReadText(*written);
    // Group 21 takes the table's last entry, 121. Group 22 is past the table and ends in a plus
    // alone, and group 23 also has no frame, so its whole line is a plus.
    EXPECT_NE(text.find("\r\nf21.bmp  121+\r\nf22.bmp+\r\n+\r\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\r\nf22.bmp+\r\n+\r\n"));
}

TEST_F(ProjectTest, ShortPathsAndOtherEndingsGetBmp) {
    for (const char* e : {"ab", "x.pcx", "", "y.Bmp"}) workspace.frames.Append(*e ? e : GroupSeparator);
    auto written = SaveDefList(workspace, dir / "p.h3l");
    ASSERT_TRUE(written);
    // The last three characters are exchanged for bmp whether or not a dot precedes them. A name
    // as short as ab is therefore replaced entirely.
    EXPECT_TRUE(testing::ReadText(*written).ends_with("\r\nbmp\r\nx.bmp  0+\r\ny.bmp  0+\r\n"));
}

TEST_F(ProjectTest, RelativeNameResolvesAgainstTheWorkingFolder) {
    workspace.frames.Append("a.bmp");
    std::filesystem::create_directory(dir / "sub");
    workspace.workingFolder = dir / "sub";
    auto written = SaveDefList(workspace, "proj");
    EXPECT_EQ(written, dir / "sub" / "proj.H3L");
    EXPECT_TRUE(std::filesystem::exists(dir / "sub" / "proj.H3L"));
}

TEST_F(ProjectTest, ALineBreakIsRefusedBeforeTheFileIsTouched) {
    auto target = dir.WriteText("proj.h3l", "old project");
    workspace.frames.Append("a.bmp");
    // Entries are stored one per line, so a break inside a name would read back as two lines. The
    // name mask is checked below for the same reason.
    workspace.frames.Append("evil\nname.bmp");
    EXPECT_THROW(DefListText(workspace), ToolError);
    EXPECT_THROW(SaveDefList(workspace, target), ToolError);
    workspace.frames.Clear();
    workspace.frames.Append("a.bmp");
    workspace.settings.edit(Edit::NameMask).text = "two\nlines";
    EXPECT_THROW(SaveDefList(workspace, target), ToolError);
    EXPECT_EQ(testing::ReadText(target), "old project");
    EXPECT_EQ(dir.Snapshot().size(), 1u);
}

#ifndef _WIN32  // a file size limit (setrlimit)
TEST_F(ProjectTest, AFailedSaveLeavesTheOldProjectIntact) {
    auto target = dir.WriteText("proj.h3l", "old project");
    // Each line takes at least 39 bytes with its line end, so 400 of them come to more than 15,000
    // bytes, far past the 4096 allowed below.
    for (int i = 0; i < 400; ++i) workspace.frames.Append("/a/rather/long/folder/name/frame" + std::to_string(i) + ".bmp");

    // Writes past 4 KiB fail with "file too large", whoever runs the test.
    struct sigaction ignore {}, previous {};
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit
    // returns an error that the save can turn into a ToolError.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be put back
    // without special rights.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool threw = false;
    // The limit and the signal handling apply to the whole process. Catching the error here lets
    // both be restored before the checks and before later tests write files.
    try {
        SaveDefList(workspace, target);
    } catch (const ToolError& e) {
        threw = true;
        // The error names the project the user chose, not any file used on the way to it.
        EXPECT_EQ(e.detail(), target.string());
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_TRUE(threw);
    EXPECT_EQ(testing::ReadText(target), "old project");
    EXPECT_EQ(dir.Snapshot().size(), 1u) << "no temporary file left behind";
}
#endif

}  // namespace
}  // namespace spriteloom::projects
