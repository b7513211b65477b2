/*
 * Tests loading a project's text into a workspace: fifteen header lines of settings, then frame
 * lines, where a plus sign at the end closes a group with a separator and, if the line has one, a
 * group id. The tests feed lines or files to the loader, then compare the result, the settings,
 * the frame list, the group id table and the separator count with what the text should give. A
 * line that cannot be read ends the load with an incomplete result and a report through the
 * prompter. A first frame that cannot be read throws ToolError once the list is filled.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "model/ToolError.h"
#include "model/UserText.h"
#include "projects/DefList.h"
#include "projects/ProjectFixture.h"

namespace spriteloom::projects {
namespace {

using model::Check;
using model::Combo;
using model::Edit;
using model::GroupSeparator;
using testing_support::Concat;
using testing_support::ProjectTest;
using testing_support::StartHeader;

// The header is read by position: encoding, DEF type, DEF file, shadow, light border, fixed size,
// width, height, name mask, monster type, palette check, fixed offset X, fixed offset Y, offset X,
// offset Y. The sixteenth line here is the first frame line; its id 3 lands in table entry 0.
TEST_F(ProjectTest, HeaderSetsTheControlsWithTheirClickReactionsOnly) {
    std::string first = Frame("first.bmp", 33, 21);
    // encoding item 2 would pick Formats item 6 if its change reaction ran; Formats 7 would
    // enable monsterType.
    auto result = LoadLines({"2", "7", "named.def", "TRUE", "true", "TRUE", "450", "400", "mask", "14", "TRUE ",
                             "TRUE", "FALSE", "-5", "Auto", first + "  3+"});
    EXPECT_TRUE(result.complete);
    EXPECT_TRUE(prompter.calls.empty());
    const model::Settings& s = workspace.settings;
    EXPECT_EQ(s.encoding.itemIndex, 2);
    EXPECT_EQ(s.defType.itemIndex, 7);
    EXPECT_EQ(s.monsterType.itemIndex, 14);
    EXPECT_TRUE(s.monsterType.enabled) << "follows the DEF type $42, though no change reaction ran";
    EXPECT_EQ(s.defFile.text, "Temp.def") << "line 3 is not used";
    EXPECT_TRUE(s.IsChecked(Check::Shadow));
    EXPECT_FALSE(s.IsChecked(Check::LightBorder)) << "only TRUE exactly checks a box";
    EXPECT_TRUE(s.IsChecked(Check::FixedSize));
    EXPECT_TRUE(s.fixedWidth.enabled) << "fixedSize's click reaction ran";
    EXPECT_EQ(s.fixedWidth.text, "33") << "the first frame's size replaces lines 7 and 8";
    EXPECT_EQ(s.fixedHeight.text, "21");
    EXPECT_EQ(s.nameMask.text, "mask");
    EXPECT_FALSE(s.IsChecked(Check::PaletteCheck)) << "a trailing blank makes it not TRUE";
    EXPECT_TRUE(s.IsChecked(Check::FixedOffsetX));
    EXPECT_EQ(s.offsetX, (model::EditSetting{"-5", true, false})) << "text set after the box's reaction";
    EXPECT_FALSE(s.IsChecked(Check::FixedOffsetY));
    EXPECT_EQ(s.offsetY, (model::EditSetting{"Auto", false, true}));
    EXPECT_EQ(workspace.groupIds[0], 3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{first, "|"}));
    EXPECT_EQ(workspace.separatorCountText, "1");
    EXPECT_EQ(folderAsked, 1);
}

// "Type of monster" is enabled after a load exactly when the project's DEF type is $42, whatever
// the box was before; its item is the project's.
TEST_F(ProjectTest, MonsterTypeFollowsTheLoadedDefType) {
    struct Case {
        const char* defType;
        bool enabledBefore;
        bool enabledAfter;
    };
    // The cases mix both starting states with both outcomes. A loader that left the flag alone
    // fails the first case, and one that could only switch it on fails the last two. Type -1
    // selects no item and so disables the box as type 2 does.
    for (const Case& c : {Case{"7", false, true}, Case{"7", true, true}, Case{"2", true, false}, Case{"-1", true, false}}) {
        SCOPED_TRACE(std::string(c.defType) + (c.enabledBefore ? " from enabled" : " from disabled"));
        workspace.settings.monsterType.enabled = c.enabledBefore;
        auto header = StartHeader();
        header[1] = c.defType;
        header[9] = "3";
        // All cases load into the same workspace, so each load must also replace what the one
        // before it left there.
        LoadLines(Concat(header, {Frame("first.bmp") + "+"}));
        EXPECT_EQ(workspace.settings.monsterType.enabled, c.enabledAfter);
        EXPECT_EQ(workspace.settings.monsterType.itemIndex, 3);
    }
}

TEST_F(ProjectTest, IndexesOutOfRangeLeaveNoItem) {
    std::string first = Frame("first.bmp");
    auto header = StartHeader();
    // An index outside a list is not clamped to its nearest item but becomes -1, no item. The 15
    // for the monster type is just past the 14 that the header test loads as a valid item.
    header[0] = "4";
    header[1] = "-7";
    header[9] = "15";
    LoadLines(Concat(header, {first + "+"}));
    EXPECT_EQ(workspace.settings.encoding.itemIndex, -1);
    EXPECT_EQ(workspace.settings.defType.itemIndex, -1);
    EXPECT_EQ(workspace.settings.monsterType.itemIndex, -1);
}

// Each form of a group-closing line, after a plain frame line. A second group line with id 99
// follows, to show which table entry the next id goes to.
TEST_F(ProjectTest, GroupLineForms) {
    struct Case {
        std::string line;             // with "D/" standing for the folder
        std::vector<std::string> entries;  // after the first frame; "|" a separator
        int id0;                      // table entry 0 afterwards (77: not stored)
        int nextEntry;                // where the following id went
    };
    // An id is read only after a lowercase bmp ending or on a line without a frame. With four
    // characters after the ending and no blanks, the last three count: 1234 gives 234. Two blanks
    // before four digits fit no form, so the text stays in the entry, a separator still follows,
    // and the group uses up its table entry without storing an id. A bare plus after the ending
    // uses up no entry. Ids keep their low 8 bits: 300 is stored as 44 and -1 as 255.
    const Case cases[] = {
        {"D/a.bmp  7+", {"D/a.bmp", "|"}, 7, 1},
        {"D/a.bmp  15+", {"D/a.bmp", "|"}, 15, 1},
        {"D/a.bmp  255+", {"D/a.bmp", "|"}, 255, 1},
        {"D/a.bmp  300+", {"D/a.bmp", "|"}, 300 & 0xFF, 1},
        {"D/a.bmp 7+", {"D/a.bmp", "|"}, 7, 1},
        {"D/a.bmp42+", {"D/a.bmp", "|"}, 42, 1},
        {"D/a.bmp 42+", {"D/a.bmp", "|"}, 42, 1},
        {"D/a.bmp   7+", {"D/a.bmp", "|"}, 7, 1},
        {"D/a.bmp1234+", {"D/a.bmp", "|"}, 234, 1},  // the last three characters of four
        {"D/a.bmp-1+", {"D/a.bmp", "|"}, 255, 1},    // low 8 bits
        {"D/a.bmp+", {"D/a.bmp", "|"}, 77, 0},       // no id: the next one takes this entry
        {"D/a.BMP  7+", {"D/a.BMP  7+", "|"}, 77, 1},  // fits no form: the whole line is kept
        {"D/a.bmp  1234+", {"D/a.bmp  1234+", "|"}, 77, 1},
        {"  7+", {"|"}, 7, 1},     // a separator that follows no frame
        {"  200+", {"|"}, 200, 1},
        {"+", {"|"}, 77, 0},       // past the table: a separator without id
        {"D/a.bmp", {"D/a.bmp"}, 77, 0},
    };
    std::string first = Frame("first.bmp");
    std::string folder = dir.path().string();
    // Only the letter D is replaced and the slash after it stays, so with folder /t the text
    // D/a.bmp becomes /t/a.bmp. Separator marks and lines without a frame pass through unchanged.
    auto expand = [&](std::string s) {
        if (s.starts_with("D/")) s = folder + s.substr(1);
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A load leaves old ids in the table, so it is refilled for each case. No case stores 77,
        // so an entry still holding it was not written.
        workspace.groupIds.fill(77);
        prompter.calls.clear();
        // The tested line stands between a plain frame, which keeps it from being the first frame
        // whose size is read, and a closing line with id 99, which shows the next free table
        // entry.
        auto result = LoadLines(Concat(StartHeader(), {first, expand(c.line), folder + "/b.bmp  99+"}));
        EXPECT_TRUE(result.complete) << result.failure;
        std::vector<std::string> expected{first};
        for (const auto& e : c.entries) expected.push_back(expand(e));
        expected.push_back(folder + "/b.bmp");
        expected.push_back("|");
        EXPECT_EQ(Texts(), expected);
        EXPECT_EQ(workspace.groupIds[c.nextEntry], 99);
        // When the next entry is 0, the 99 has taken the place where the tested line's id would
        // be, so only the check above can say anything about it.
        if (c.nextEntry != 0) {
            EXPECT_EQ(workspace.groupIds[0], c.id0);
        }
        EXPECT_EQ(workspace.groupIds[2], 77) << "the table is never cleared";
    }
}

TEST_F(ProjectTest, IdsPastTheTableAreDropped) {
    std::string first = Frame("first.bmp");
    std::vector<std::string> lines = StartHeader();
    // The groups get ids 1 to 30, more than the table holds. Each id whose group index reaches
    // GroupIdTableSize is dropped without an error, while its frame and separator are still added,
    // hence 30 separators.
    for (int g = 0; g < 30; ++g) lines.push_back(first + "  " + std::to_string(g + 1) + "+");
    auto result = LoadLines(lines);
    EXPECT_TRUE(result.complete);
    for (int g = 0; g < model::GroupIdTableSize; ++g) EXPECT_EQ(workspace.groupIds[g], g + 1);
    EXPECT_EQ(workspace.frames.SeparatorCount(), 30);
}

TEST_F(ProjectTest, AFailureKeepsWhatWasReadAndReports) {
    std::string first = Frame("first.bmp", 5, 6);
    workspace.groupIds.fill(77);
    auto result = LoadLines(Concat(StartHeader(), {first + "  1+", first, first + " x7+", first + "  3+"}));
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.failedLine, 18);
    EXPECT_EQ(result.failure, "' x7' is not a valid integer value");
    EXPECT_TRUE(ReportedLoadError());
    ASSERT_FALSE(prompter.calls.empty());
    EXPECT_EQ(prompter.calls[0].detail, (dir / "project.h3l").string());
    EXPECT_EQ(Texts(), (std::vector<std::string>{first, "|", first}));
    EXPECT_EQ(workspace.groupIds[0], 1);
    EXPECT_EQ(workspace.groupIds[1], 77);
    EXPECT_EQ(workspace.settings.defFile.text, "Temp.def");
    // The refresh at the end of a load also runs after a failure: the size comes from the first
    // frame kept and the separator count from the shortened list.
    EXPECT_EQ(workspace.settings.fixedWidth.text, "5");
    EXPECT_EQ(workspace.separatorCountText, "1");
}

TEST_F(ProjectTest, HeaderOnlyClearsTheListThenReports) {
    workspace.frames.Append("old.bmp");
    auto header = StartHeader();
    header[3] = "TRUE";
    // A project needs at least one frame line, so a complete header alone is still a failure. By
    // then the header has been applied and the old list cleared, unlike a failure inside the
    // header, which leaves the list alone.
    auto result = LoadLines(header);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(ReportedLoadError());
    EXPECT_TRUE(workspace.settings.IsChecked(Check::Shadow)) << "the header was read";
    EXPECT_TRUE(workspace.frames.empty());
    EXPECT_EQ(workspace.separatorCountText, "0");
}

TEST_F(ProjectTest, ABadOrShortHeaderStopsBeforeTheListIsTouched) {
    const std::vector<std::string> cases[] = {
        {"0", "2", "Temp.def", "FALSE", "FALSE", "FALSE", "0", "0", "", "Zealot"},
        {"0", " 2"},
        {"0", "2", "Temp.def"},
    };
    for (const auto& lines : cases) {
        workspace.frames.Clear();
        // A lone separator marks the old list: if it is still there afterwards, the load stopped
        // before clearing. It also names no file, so there is no frame size to read.
        workspace.frames.Append(GroupSeparator);
        prompter.calls.clear();
        auto result = LoadLines(lines);
        EXPECT_FALSE(result.complete) << lines.size();
        EXPECT_TRUE(ReportedLoadError());
        EXPECT_EQ(folderAsked, 0) << "the folder is asked only after the header";
        EXPECT_EQ(Texts(), (std::vector<std::string>{"|"}));
    }
}

TEST_F(ProjectTest, BlankLastLine) {
    std::string first = Frame("first.bmp");
    auto lines = Concat(StartHeader(), {first + "  1+", first + "  2+", ""});

    // Without a BMP folder the blank line would be an entry with no text, which fails the load.
    // The four entries read before it are kept.
    auto result = LoadLines(lines);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(ReportedLoadError());
    EXPECT_EQ(Texts(), (std::vector<std::string>{first, "|", first, "|"}));

    prompter.calls.clear();
    std::string folder = dir.path().string() + "/";
    // With a BMP folder the same blank line passes: the folder is put before its empty file name,
    // so the entry's text is the folder itself. That is the fifth entry expected below.
    result = LoadLines(lines, DefListVariant::Current, folder);
    EXPECT_TRUE(result.complete);
    EXPECT_TRUE(prompter.calls.empty());
    EXPECT_EQ(Texts(), (std::vector<std::string>{folder + "first.bmp", "|", folder + "first.bmp", "|", folder}));
}

TEST_F(ProjectTest, CurrentFileReadAsOldAndOldAsCurrent) {
    std::string first = Frame("first.bmp");
    auto header = StartHeader();
    header[8] = "mask";  // an empty line would stop the load before
    auto current = Concat(header, {first + "  1+"});
    EXPECT_THROW(LoadLines(current, DefListVariant::Old), ToolError)
        << "the header lines become entries, and the first of them is no BMP";
    // Sixteen lines give seventeen entries: the fifteen header lines one each, and the last line a
    // frame and its separator.
    EXPECT_EQ(workspace.frames.size(), 17);
    EXPECT_EQ(workspace.frames.at(0).text, "0");
    // Reading the lines succeeded, so nothing is reported to the prompter. The exception comes
    // from the step after it, which reads the size of the first entry.
    EXPECT_TRUE(prompter.calls.empty());

    workspace.frames.Clear();
    workspace.frames.Append(first);
    auto result = LoadLines({first, first + "  1+"}, DefListVariant::Current);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.failedLine, 1);
    EXPECT_TRUE(ReportedLoadError());
    EXPECT_EQ(Texts(), (std::vector<std::string>{first}));
}

TEST_F(ProjectTest, OldVariantHasNoHeader) {
    std::string first = Frame("first.bmp", 8, 9);
    // Shadow is set beforehand because the old variant has no line for it: a load that took header
    // values from anywhere, or reset the settings, would clear it.
    workspace.settings.SetChecked(Check::Shadow, true);
    auto result = LoadLines({first, first + "  4+"}, DefListVariant::Old);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(Texts(), (std::vector<std::string>{first, first, "|"}));
    EXPECT_EQ(workspace.groupIds[0], 4);
    EXPECT_TRUE(workspace.settings.IsChecked(Check::Shadow)) << "settings untouched";
    EXPECT_EQ(workspace.settings.fixedWidth.text, "8");
}

TEST_F(ProjectTest, BmpFolderReplacesEveryFolderPart) {
    // Only the first frame needs a real file, since a load reads no other frame's size. The
    // remaining names in this test exist nowhere, and the load still completes.
    Frame("new/a.bmp", 4, 3);
    std::string folder = (dir / "new").string() + "/";
    // The lines cover a backslash path, a slash path, a drive letter without a slash, a relative
    // path and a bare name. In each, what precedes the file name gives way to the folder. The last
    // line has no frame, so it adds a separator and no path.
    auto result = LoadLines(Concat(StartHeader(), {"C:\\old\\art\\a.bmp", "/home/u/b.bmp  3+", "D:c.bmp  4+",
                                                   "relative/d.bmp+", "e.bmp", "  5+"}),
                            DefListVariant::Current, folder);
    EXPECT_TRUE(result.complete) << result.failure;
    EXPECT_EQ(Texts(), (std::vector<std::string>{folder + "a.bmp", folder + "b.bmp", "|", folder + "c.bmp", "|",
                                                 folder + "d.bmp", "|", folder + "e.bmp", "|"}));
    EXPECT_EQ(workspace.groupIds[0], 3);
    EXPECT_EQ(workspace.groupIds[1], 4);
    // The line for d.bmp closes its group without an id and uses up no table entry, so the 5 of
    // the fourth group lands in entry 2.
    EXPECT_EQ(workspace.groupIds[2], 5);
    EXPECT_EQ(workspace.settings.fixedWidth.text, "4");
}

TEST_F(ProjectTest, LineEndsAndBytes) {
#ifdef _WIN32
    GTEST_SKIP() << "no file name on Windows holds a CR";
#endif
    // Paths are bytes in no particular encoding; CR LF and LF alone both end a line, and a
    // CR elsewhere is part of the line.
    std::string odd = dir.path().string() + "/caf\xE9 \xFF\rx.bmp";
    Frame("caf\xE9 \xFF\rx.bmp");
    // The three texts hold the same lines: with CR LF throughout, with LF throughout, and with
    // both mixed and no line end after the last line. All must give the same entries.
    const std::string texts[] = {
        "0\r\n2\r\nT\r\nFALSE\r\nFALSE\r\nFALSE\r\n0\r\n0\r\n\r\n-1\r\nFALSE\r\nFALSE\r\nFALSE\r\nAuto\r\nAuto\r\n" +
            odd + "\r\n" + odd + "  9+\r\n",
        "0\n2\nT\nFALSE\nFALSE\nFALSE\n0\n0\n\n-1\nFALSE\nFALSE\nFALSE\nAuto\nAuto\n" + odd + "\n" + odd + "  9+\n",
        "0\n2\r\nT\nFALSE\r\nFALSE\nFALSE\n0\n0\n\n-1\nFALSE\nFALSE\nFALSE\nAuto\nAuto\n" + odd + "\r\n" + odd +
            "  9+",  // no line end at the very end
    };
    for (const auto& text : texts) {
        // The table keeps its ids between loads, so without this reset the 9 from one text would
        // hide a later text that stored none.
        workspace.groupIds.fill(0);
        auto result = LoadText(text);
        EXPECT_TRUE(result.complete) << result.failure;
        EXPECT_EQ(Texts(), (std::vector<std::string>{odd, odd, "|"}));
        EXPECT_EQ(workspace.groupIds[0], 9);
    }
}

TEST_F(ProjectTest, CancelledDialogOnlyRefreshes) {
    std::string first = Frame("first.bmp", 40, 30);
    workspace.frames.Append(GroupSeparator);
    workspace.frames.Append(first);
    workspace.frames.Append(GroupSeparator);
    workspace.settings.edit(Edit::DefFile).text = "mine.def";
    workspace.workingFolder = "/somewhere";
    // No choice stands for a cancelled dialog. Nothing is read and no folder is asked, yet the
    // closing steps of a load run: the DEF file name goes back to Temp.def, and the fixed size and
    // separator count are taken from the list as it is. The working folder stays.
    auto result = LoadDefList(workspace, prompter, std::nullopt, [] {
        ADD_FAILURE() << "no folder asked";
        return std::string();
    });
    EXPECT_FALSE(result.chosen);
    EXPECT_EQ(workspace.settings.defFile.text, "Temp.def");
    EXPECT_EQ(workspace.settings.fixedWidth.text, "40") << "the first frame, past a separator at the top";
    EXPECT_EQ(workspace.settings.fixedHeight.text, "30");
    EXPECT_EQ(workspace.separatorCountText, "2");
    EXPECT_EQ(workspace.workingFolder, "/somewhere");
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(ProjectTest, MissingProjectIsALoadError) {
    // The kept frame has to be a real file, because the first frame's size is read even after a
    // failed load.
    workspace.frames.Append(Frame("kept.bmp"));
    workspace.frames.Append(GroupSeparator);
    auto result = Load(dir / "nothing.h3l");
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.failure, "File not found");
    EXPECT_EQ(result.failedLine, 0);
    EXPECT_TRUE(ReportedLoadError());
    EXPECT_EQ(workspace.frames.size(), 2) << "nothing cleared";
}

TEST_F(ProjectTest, MissingFirstFrameRaisesAfterTheLoad) {
    auto lines = Concat(StartHeader(), {(dir / "gone.bmp").string() + "  1+"});
    // A caller must be ready for this exception as well as for an incomplete result: the list is
    // already replaced when it is thrown, and the prompter has shown nothing.
    EXPECT_THROW(LoadLines(lines), ToolError);
    EXPECT_EQ(Texts(), (std::vector<std::string>{(dir / "gone.bmp").string(), "|"}));
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(ProjectTest, RelativePathsResolveInTheProjectsFolder) {
    Frame("proj/frames/a.bmp", 17, 2);
    auto file = dir.WriteText("proj/p.h3l", "frames/a.bmp  1+\r\n");
    // The working folder starts elsewhere, so the frame can be found only if the load moves it to
    // the project's folder before reading the size. The entry's text stays relative.
    workspace.workingFolder = dir / "elsewhere";
    auto result = Load(file, DefListVariant::Old);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(workspace.workingFolder, dir / "proj");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"frames/a.bmp", "|"}));
    EXPECT_EQ(workspace.settings.fixedWidth.text, "17");
}


// The load records where each setting and entry came from; a setting the load itself replaces
// afterwards (fixedWidth/fixedHeight take the first frame's size, defFile "Temp.def") has no line.
TEST_F(ProjectTest, TheLoadRecordsTheLineOfEachSettingAndEntry) {
    std::string a = Frame("a.bmp");
    std::string b = Frame("b.bmp");
    auto header = StartHeader();
    header[11] = "TRUE";
    header[13] = "-7";
    auto result = LoadLines(Concat(header, {a, b + "  3+", "  4+", a + "+"}));
    ASSERT_TRUE(result.complete) << result.failure;
    // These are references into the workspace, so after the second load below they show that
    // load's record and not a copy of the first.
    const model::ProjectSource& source = workspace.source;
    const model::Settings& s = workspace.settings;
    EXPECT_EQ(source.file(), dir / "project.h3l");
    const std::pair<model::SettingControl, int> lines[] = {
        {Combo::Encoding, 1}, {Combo::DefType, 2}, {Edit::DefFile, 0}, {Check::Shadow, 4},   {Check::LightBorder, 5},
        {Check::FixedSize, 6},       {Edit::FixedWidth, 0},      {Edit::FixedHeight, 0}, {Edit::NameMask, 9},  {Combo::MonsterType, 10},
        {Check::PaletteCheck, 11}, {Check::FixedOffsetX, 12},     {Check::FixedOffsetY, 13}, {Edit::OffsetX, 14}, {Edit::OffsetY, 15},
    };
    for (const auto& [control, line] : lines) {
        EXPECT_EQ(source.SettingLine(s, control), line) << model::SettingName(control);
    }
    // a, b, |, |, a, |
    const int entryLines[] = {16, 17, 17, 18, 19, 19};
    ASSERT_EQ(workspace.frames.size(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(workspace.EntryLine(i), entryLines[i]) << i;

    // The old variant has no header: its frame lines count from 1.
    result = LoadLines({b, a + "  1+"}, DefListVariant::Old);
    ASSERT_TRUE(result.complete) << result.failure;
    EXPECT_EQ(workspace.EntryLine(0), 1);
    EXPECT_EQ(workspace.EntryLine(2), 2);
    EXPECT_EQ(source.SettingLine(s, Edit::OffsetX), 0) << "that load read no setting";
}

// A project that could be endless (a pipe, a device) or is larger than a project may be is
// refused before anything is read into the workspace: the list, the settings and the files stay.
#ifndef _WIN32  // a FIFO and /dev/null
TEST_F(ProjectTest, AnEndlessOrOversizedProjectIsRefusedBeforeAnythingChanges) {
    const std::string kept = Frame("kept.bmp", 6, 5);
    const auto fifo = dir / "fifo.h3l";
    // Nothing ever writes to this pipe, so a plain blocking open for reading would wait forever;
    // the loader has to notice what kind of file it is first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing::TempDir elsewhere;  // not in the snapshots, which would read it
    const auto large = elsewhere / "large.h3l";
    {
        std::ofstream f(large, std::ios::binary);
        f << "0\r\n";
    }
    // One byte above the limit, so the test also pins where the limit lies.
    std::filesystem::resize_file(large, kMaxDefListBytes + 1);  // sparse: nothing written on disk
    // Text after the last line end counts as a line of its own. With kMaxDefListLines line ends
    // the final plus is one line too many; with one line end fewer, as in the next file, the count
    // is exactly the limit.
    const auto manyLines = dir.WriteText("lines.h3l", std::string(kMaxDefListLines, '\n') + "+");
    const auto justEnough = dir.WriteText("enough.h3l", std::string(kMaxDefListLines - 1, '\n') + "+");

    struct Case {
        std::filesystem::path file;
        std::string failure;
    };
    const Case cases[] = {
        {fifo, "File access denied (a pipe; a project is read from a regular file only)"},
        {"/dev/null", "File access denied (a device; a project is read from a regular file only)"},
        {dir.path(), "File access denied (a folder; a project is read from a regular file only)"},
        {large, "the file is larger than 64 MiB, more than a project may be"},
        {manyLines, "the file has more than 1000000 lines, more than a project may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        // The list, the shadow box and the prompter are set up anew for each case, so that a
        // change made by one refusal cannot be mistaken for another's.
        workspace.frames.Clear();
        workspace.frames.Append(kept);
        workspace.settings.SetChecked(Check::Shadow, true);
        prompter.calls.clear();
        const auto before = dir.Snapshot();
        auto result = Load(c.file, DefListVariant::Old);
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.failedLine, 0);
        EXPECT_TRUE(ReportedLoadError());
        ASSERT_FALSE(prompter.calls.empty());
        EXPECT_EQ(prompter.calls[0].detail, c.file.string());
        EXPECT_EQ(folderAsked, 0);
        EXPECT_EQ(Texts(), (std::vector<std::string>{kept}));
        EXPECT_TRUE(workspace.settings.IsChecked(Check::Shadow));
        EXPECT_EQ(workspace.settings.fixedWidth.text, "6") << "the list's first frame, as after any load";
        EXPECT_EQ(dir.Snapshot(), before);
    }

    // One line fewer is a project: its lines are read (a frame line is then required, and the
    // blank lines before it fail the load at line 1, as they always did).
    auto result = Load(justEnough, DefListVariant::Old);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.failedLine, 1);
    EXPECT_EQ(result.failure, "the line is empty");
}
#endif

// A line of megabytes is quoted cut short in every message: the load's failure and the I/O
// error of its first frame.
TEST_F(ProjectTest, HugeLinesAreQuotedCutShort) {
    const std::string huge(5'000'000, '7');
    auto header = StartHeader();
    header[1] = huge + "x";
    auto result = LoadLines(Concat(header, {Frame("a.bmp") + "  1+"}));
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.failedLine, 2);
    // The allowance of 120 bytes is for the words around the quoted text, which must not grow with
    // the line.
    EXPECT_LT(result.failure.size(), model::kQuotedTextLimit + 120) << result.failure.substr(0, 300);
    // The bad line has 5,000,001 bytes. Cutting 4,999,801 leaves 200, and the last 100 of these
    // are 99 sevens and the x, so both ends of the line stay readable.
    EXPECT_NE(result.failure.find("[... 4999801 bytes cut ...]" + std::string(99, '7') +
                                  "x' is not a valid integer value (\"Formats\", the DEF type)"),
              std::string::npos)
        << result.failure.substr(0, 300);

    try {
        // The line has no bmp ending before its id, so it fits no closing form and becomes a file
        // name as a whole. Reading the lines therefore succeeds, and the error is thrown when the
        // first frame's size is wanted.
        LoadLines(Concat(StartHeader(), {huge + "  1+"}));
        ADD_FAILURE() << "a frame line of 5 MB names no file";
    } catch (const ToolError& e) {
        EXPECT_LT(e.detail().size(), model::kQuotedPathLimit + 40);
        EXPECT_NE(e.detail().find("bytes cut"), std::string::npos);
    }
    EXPECT_EQ(workspace.frames.at(0).text, huge + "  1+") << "the entry itself is kept whole";
}

}  // namespace
}  // namespace spriteloom::projects
