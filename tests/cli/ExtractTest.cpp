/*
 * Takes DEFs apart with the command line's extract and checks the pictures, the DefList project
 * and the messages it leaves. Most DEFs are compiled from generated pictures by CompileFrames; a
 * few are built from raw records or patched byte by byte to hold what the compiler itself would
 * not write. The main test runs a table of cases in a circle: compile, extract, compile the
 * extracted project, compare the bytes. The others cover file names, refusals that must leave the
 * disk as it was, and the output limit. Each works in its own TempDir, so no state passes between
 * them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <set>

#include "InfoExtractCli.h"
#include "compiler/DefReader.h"
#include "imaging/SizePicture.h"
#include "projects/DefList.h"
#include "support/BmpBuilder.h"

namespace spriteloom::testing {
namespace {

namespace fs = std::filesystem;
using model::Check;
using model::Combo;
using Groups = std::vector<std::vector<SourceFrame>>;

// "stand" with a count of 3 gives stand10.bmp to stand12.bmp, with pictures from seeds seed to
// seed + 2. Groups of one case therefore start at seeds far enough apart, such as 1 and 7, to have
// different pictures.
std::vector<SourceFrame> Creatures(const std::string& stem, int count, int w, int h, std::uint32_t seed) {
    std::vector<SourceFrame> out;
    for (int i = 0; i < count; ++i)
        out.push_back({stem + std::to_string(10 + i) + ".bmp", CreatureLikeImage(w, h, seed + i)});
    return out;
}

// Compiles the project that extract wrote, as a user would: load it, then compile. With
// `fixedSize`, "Fixed Size:" is set to it after the load (the load shows the first frame's size).
std::vector<std::uint8_t> Rebuild(const fs::path& project, const fs::path& out,
                                  std::optional<std::pair<int, int>> fixedSize = std::nullopt) {
    model::Workspace ws;
    ws.Start(project.parent_path());
    FakePrompter prompter;
    projects::LoadDefList(ws, prompter, projects::DefListChoice{project, projects::DefListVariant::Current},
                          [] { return std::string(); });
    // The load must ask the user nothing. The message may call front() because gtest evaluates it
    // only when the check fails, and then there is a first call.
    EXPECT_TRUE(prompter.calls.empty()) << prompter.calls.front().text;
    if (fixedSize) {
        // The project itself must carry the tick; only the two numbers are lost in the load and
        // typed in again here.
        EXPECT_TRUE(ws.settings.IsChecked(Check::FixedSize));
        ws.settings.fixedWidth.text = std::to_string(fixedSize->first);
        ws.settings.fixedHeight.text = std::to_string(fixedSize->second);
    }
    // Set after the load, so that the result goes to the caller's path and not to the DEF file the
    // project names.
    ws.settings.defFile.text = out.string();
    compiler::CompileResult result = compiler::CompileDef(ws, prompter);
    EXPECT_TRUE(result.written);
    return ReadBytes(out);
}

// One row of the round trip: the source pictures by group, the options to compile them with, and
// whether the rebuild needs a size typed in again. Two of the tests below have a local struct of
// the same name, which hides this one there.
struct Case {
    const char* name;
    Groups groups;
    // Sets the options on the workspace the original DEF is compiled from. The rebuild does not
    // call it, so what it sets has to come back through the extracted project.
    std::function<void(model::Workspace&)> configure;
    // Set when the DEF was made with a fixed size that loading the project replaces by the first
    // frame's size: the rebuild matches once that size is typed in again.
    std::optional<std::pair<int, int>> fixedSizeAgain;
};

// typeItem is a row of the Encoding box, not the encoding type: rows 0, 1, 2 and 3 are types 1, 2,
// 3 and 0. The names of the cases give the type, so "type 0" calls this with 3.
void Type(model::Workspace& ws, int typeItem) { ws.settings.UserPick(Combo::Encoding, typeItem); }
void Fixed(model::Workspace& ws, int w, int h) {
    ws.settings.SetChecked(Check::FixedSize, true);
    ws.settings.fixedWidth.text = std::to_string(w);
    ws.settings.fixedHeight.text = std::to_string(h);
}

// Builds the table for the round trip, with at least one case for each encoding type and for the
// options that change what a frame stores. The list is made anew on each call, and since the
// pictures come from fixed seeds, each call should give the same cases.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    // Leaving out the last argument claims that the project rebuilds the DEF with nothing typed in
    // after the load. The round trip test takes a different branch for cases that do give it.
    auto add = [&cases](const char* name, Groups groups, std::function<void(model::Workspace&)> configure,
                        std::optional<std::pair<int, int>> fixedSizeAgain = std::nullopt) {
        cases.push_back({name, std::move(groups), std::move(configure), fixedSizeAgain});
    };
    auto withMarks = [](std::vector<SourceFrame> frames) {
        // Marks every second frame from the first: frames 0 and 2 of three, frame 0 of two. Marked
        // and unmarked frames thus stand side by side in one group.
        for (std::size_t i = 0; i < frames.size(); i += 2) frames[i].mark = true;
        return frames;
    };
    // Type 0: terrain tiles.
    add("type 0",
                     {{{"grass1.bmp", RandomImage(32, 32, 1)}, {"grass2.bmp", RandomImage(32, 32, 2, 8)}},
                      {{"water.bmp", RandomImage(32, 32, 3)}}},
                     [](model::Workspace& ws) { Type(ws, 3); });
    // 40 x 20 is wider but lower than the 32 x 32 tiles, so the fixed size differs from the
    // pictures in both directions.
    add("type 0 with a fixed size",
                     {{{"grass1.bmp", RandomImage(32, 32, 1)}, {"grass2.bmp", RandomImage(32, 32, 2)}}},
                     [](model::Workspace& ws) { Type(ws, 3), Fixed(ws, 40, 20); },
                     std::pair{40, 20});
    // Type 1: creatures, buttons.
    Groups creatures = {Creatures("stand", 3, 90, 70, 1), Creatures("walk", 2, 90, 70, 7)};
    add("type 1", creatures, [](model::Workspace& ws) { Type(ws, 0); });
    add("type 1 with shadow", creatures,
                     [](model::Workspace& ws) { Type(ws, 0), ws.settings.SetChecked(Check::Shadow, true); });
    // The marks are set along with the light border option, so both kinds of frame go through it
    // together with the shadow.
    add("type 1 with shadow and light border",
                     {withMarks(Creatures("stand", 3, 90, 70, 1)), withMarks(Creatures("walk", 2, 90, 70, 7))},
                     [](model::Workspace& ws) {
                         Type(ws, 0);
                         ws.settings.SetChecked(Check::Shadow, true);
                         ws.settings.SetChecked(Check::LightBorder, true);
                     });
    // The same marks without the shadow, which shows that the border does not depend on it to
    // survive the round trip.
    add("type 1 with the light border alone", {withMarks(Creatures("stand", 3, 90, 70, 1))},
                     [](model::Workspace& ws) { Type(ws, 0), ws.settings.SetChecked(Check::LightBorder, true); });
    // The 92 x 72 pictures are larger than the fixed size both ways, by 2 columns and 12 rows. The
    // load puts another size in the fields, so 90 x 60 has to be given again.
    add("type 1 with a fixed size and shadow",
                     {Creatures("stand", 3, 92, 72, 1), Creatures("walk", 2, 92, 72, 7)},
                     [](model::Workspace& ws) { Type(ws, 0), Fixed(ws, 90, 60), ws.settings.SetChecked(Check::Shadow, true); },
                     std::pair{90, 60});
    // The load replaces the fixed size by the first frame's, which is 90 x 70 here as well.
    // Nothing is lost, so no size is given to type in again.
    add("type 1 with a fixed size equal to the frames'", creatures,
                     [](model::Workspace& ws) { Type(ws, 0), Fixed(ws, 90, 70); });
    {
        // Frames of other sizes than the first: one whose picture reaches its bottom row, one
        // larger than the first (transparent beyond the first's size), one wholly transparent,
        // one with pixels in column 0 only.
        imaging::IndexedImage large = RandomImage(90, 70, 3);
        // Grows the 90 x 70 picture to 120 x 80 by resizing, so the added 30 columns and 10 rows
        // hold no drawn pixels.
        imaging::SizePicture(large, 120, 80);
        imaging::IndexedImage column0 = MakeImage(50, 30);
        // Rows 0 to 2 stay empty and rows 3 to 29 have one pixel each at the left edge, a picture
        // one column wide at x = 0.
        for (int y = 3; y < 30; ++y) column0.at(0, y) = 9;
        add("type 1 with frames of other sizes",
                         {{{"first.bmp", CreatureLikeImage(90, 70, 1)},
                           {"full.bmp", RandomImage(60, 50, 2, 12)},
                           {"large.bmp", large}},
                          {{"empty.bmp", MakeImage(40, 30)}, {"column0.bmp", column0}}},
                         [](model::Workspace& ws) { Type(ws, 0); });
    }
    // Type 2: rivers, roads.
    add("type 2", {Creatures("river", 3, 64, 40, 1), Creatures("road", 1, 64, 40, 5)},
                     [](model::Workspace& ws) { Type(ws, 1); });
    // The second picture is wider than the first (96 against 64) but lower (20 against 40). The
    // shadow is ticked although type 2 does not use it, and that must not upset the rebuild.
    add("type 2 with frames of other sizes and options that do not apply",
                     {{{"a1.bmp", CreatureLikeImage(64, 40, 1)}, {"a2.bmp", RandomImage(96, 20, 2, 30)}}},
                     [](model::Workspace& ws) { Type(ws, 1), ws.settings.SetChecked(Check::Shadow, true); });
    add("type 2 with a fixed size", {Creatures("river", 2, 64, 40, 1)},
                     [](model::Workspace& ws) { Type(ws, 1), Fixed(ws, 60, 30); }, std::pair{60, 30});
    // Type 3: map objects.
    Groups objects = {Creatures("tree", 3, 64, 48, 1), Creatures("rock", 2, 64, 48, 9)};
    add("type 3", objects, [](model::Workspace& ws) { Type(ws, 2); });
    add("type 3 with shadow", objects,
                     [](model::Workspace& ws) { Type(ws, 2), ws.settings.SetChecked(Check::Shadow, true); });
    // 64 x 32 cuts 16 rows off the 64 x 48 objects, yet no size is given to type in again: for
    // this case the rebuild has to match straight after the load.
    add("type 3 with a fixed size and shadow", objects,
                     [](model::Workspace& ws) { Type(ws, 2), Fixed(ws, 64, 32), ws.settings.SetChecked(Check::Shadow, true); });
    add("type 3 with shadow and frames of other sizes",
                     {{{"o1.bmp", CreatureLikeImage(64, 48, 1)}, {"o2.bmp", CreatureLikeImage(96, 32, 2)}}},
                     [](model::Workspace& ws) { Type(ws, 2), ws.settings.SetChecked(Check::Shadow, true); });
    // Names: 8 characters shared by several files, 9 to 11 character names, short names, the
    // same name from two folders, one file listed twice.
    {
        // Held in a variable so that both knight07.bmp entries below have the same pixels; extract
        // is expected to write one file for the two.
        imaging::IndexedImage knight = CreatureLikeImage(40, 30, 4);
        // FileNamesGiveTheFrameNamesBack looks this case up by its name and lists the files it
        // gives, so a change to the name or the frames has to be made there too.
        add("frame names",
                         {{{"attackframe01.bmp", CreatureLikeImage(40, 30, 1)},
                           {"attackframe02.bmp", CreatureLikeImage(40, 30, 2)},
                           {"walk1.bmp", CreatureLikeImage(40, 30, 3)},
                           {"walk12.bmp", CreatureLikeImage(40, 30, 5)}},
                          {{"a.bmp", CreatureLikeImage(40, 30, 6)},
                           {"other/a.bmp", CreatureLikeImage(40, 30, 7)},
                           {"knight07.bmp", knight},
                           {"knight07.bmp", knight}}},
                         [](model::Workspace& ws) { Type(ws, 0); });
    }
    add("a name mask", {Creatures("knight", 3, 40, 30, 1), Creatures("mage", 2, 40, 30, 4)},
                     [](model::Workspace& ws) { Type(ws, 0), ws.settings.nameMask.text = "ab"; });
    // Group ids and DEF types.
    add("custom group ids", {Creatures("a", 2, 40, 30, 1), Creatures("b", 1, 40, 30, 3)},
                     [](model::Workspace& ws) {
                         Type(ws, 0);
                         ws.settings.UserPick(Combo::DefType, 7);
                         ws.settings.SetItemIndex(Combo::MonsterType, model::MonsterTypeCustom);
                         // Ids 5 and 9 leave gaps, so the project has to carry the ids themselves;
                         // counting the groups from 0 would give 0 and 1.
                         ws.groupIds[0] = 5;
                         ws.groupIds[1] = 9;
                     });
    {
        Groups many;
        // Eighteen groups of one small frame each, with seeds 1 to 18 so that no two pictures are
        // made from the same seed.
        for (int g = 0; g < 18; ++g) many.push_back({{"g" + std::to_string(g) + ".bmp", CreatureLikeImage(20, 20, g + 1)}});
        // No group ids are set here, unlike in the custom case: they follow from the monster type
        // that is picked.
        add("the ids of \"Titan\"", many, [](model::Workspace& ws) {
                             Type(ws, 0);
                             ws.settings.UserPick(Combo::DefType, 7);
                             ws.settings.SetItemIndex(Combo::MonsterType, 3);
                         });
    }
    add("DEF type $40", {Creatures("spell", 2, 40, 30, 1)},
                     [](model::Workspace& ws) { Type(ws, 0), ws.settings.UserPick(Combo::DefType, 9); });
    return cases;
}

// Each case is compiled, extracted by the command line and compiled again, and the result must
// equal the first DEF to the byte. The claims extract prints about the rebuild are checked too, so
// a true rebuild with a wrong message also fails.
TEST(Extract, CompilingTheExtractedProjectRebuildsTheDefByteForByte) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const compiler::CompileResult compiled = CompileFrames(dir / "src", c.groups, "orig.def", c.configure);
        ASSERT_TRUE(compiled.written);
        const std::vector<std::uint8_t> original = ReadBytes(compiled.path);

        ProgramRun run = RunCli({"extract", compiled.path.string(), (dir / "out").string()}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The project takes its name from the DEF: orig.def gives orig.H3L.
        const fs::path project = dir / "out" / "orig.H3L";
        ASSERT_TRUE(fs::exists(project)) << run.out;

        // Without a size to type in again, extract must promise an exact rebuild and print nothing
        // on the error stream. The project is then compiled twice, through the workspace and
        // through the command line, since both ways have to agree with the original.
        if (!c.fixedSizeAgain) {
            EXPECT_NE(run.out.find("rebuilds orig.def byte for byte.\n"), std::string::npos) << run.out << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_TRUE(Rebuild(project, dir / "rebuilt.def") == original);
            // And through the command line's own compile.
            ProgramRun compile =
                RunCli({"compile", project.string(), "-o", (dir / "cli.def").string(), "--quiet"}, dir.path());
            EXPECT_EQ(compile.exitCode, 0) << compile.err;
            EXPECT_TRUE(ReadBytes(dir / "cli.def") == original);
        } else {
            // Loading shows the first frame's size in the fixed-size fields; extract says so.
            EXPECT_NE(run.out.find("byte for byte once \"Fixed Size:\" is set to " + std::to_string(c.fixedSizeAgain->first) +
                                   " x " + std::to_string(c.fixedSizeAgain->second) + " again"),
                      std::string::npos)
                << run.out << run.err;
            // This note belongs to the fixed-size cases alone; in the other branch the error
            // stream has to be empty.
            EXPECT_NE(run.err.find("note: Loading a project sets the \"Fixed Size:\" fields"), std::string::npos);
            EXPECT_TRUE(Rebuild(project, dir / "rebuilt.def", c.fixedSizeAgain) == original);
        }
    }
}

TEST(Extract, FramesAreTheFullCanvasInTheDefsPalette) {
    // Without options the canvas of a frame is its source picture, so the BMP comes back whole.
    TempDir dir;
    imaging::IndexedImage picture = CreatureLikeImage(90, 70, 3);
    const compiler::CompileResult compiled = CompileFrames(dir / "src", {{{"hero0001.bmp", picture}}}, "h.def",
                                                           [](model::Workspace& ws) { Type(ws, 0); });
    ASSERT_EQ(RunCli({"extract", compiled.path.string(), (dir / "out").string()}, dir.path()).exitCode, 0);
    // Compares whole files, so the header and palette of the extracted BMP must match as well as
    // its pixels.
    EXPECT_EQ(ReadBytes(dir / "out" / "hero0001.bmp"), imaging::EncodeBmp(picture));
}

TEST(Extract, FileNamesGiveTheFrameNamesBack) {
    TempDir dir;
    Case names;
    // Finds the case by its text in the shared table, so the name here and the one in Cases() must
    // stay the same.
    for (const Case& c : Cases())
        if (std::string(c.name) == "frame names") names = c;
    const compiler::CompileResult compiled = CompileFrames(dir / "src", names.groups, "n.def", names.configure);
    ASSERT_EQ(RunCli({"extract", compiled.path.string(), (dir / "out").string()}, dir.path()).exitCode, 0);
    std::set<std::string> files;
    // Folders are skipped, and the paths are taken relative to the output with '/' on every
    // system, so a picture in a subfolder reads "2/a.bmp" on Windows too.
    for (const auto& e : fs::recursive_directory_iterator(dir / "out"))
        if (e.is_regular_file()) files.insert(fs::relative(e.path(), dir / "out").generic_string());
    // attackfr.pcx twice, walk1 with three 0xCD bytes, walk12 with two, a.bmp.pcx from two
    // different pictures, knight07.pcx twice from one picture.
    const std::set<std::string> expected = {"attackfr.bmp", "attackfr-2.bmp", "walk1.bmp", "walk12.bmp",
                                            "a.bmp",        "2/a.bmp",        "knight07.bmp", "n.H3L"};
    // The sets must be equal, so a file too many fails the test just as a missing one does.
    EXPECT_EQ(files, expected);
}

TEST(Extract, NamesNoFileCanGiveStillExtractWithAWarning) {
    // As other tools write them: upper-case extensions, a folder separator, no extension.
    TempDir dir;
    const compiler::CompileResult compiled = CompileFrames(dir / "src", {Creatures("stand", 3, 40, 30, 1)}, "o.def",
                                                           [](model::Workspace& ws) { Type(ws, 0); });
    std::vector<std::uint8_t> bytes = ReadBytes(compiled.path);
    const char* names[] = {"CABEHE10.PCX", "a/b.pcx", "x"};
    for (int i = 0; i < 3; ++i) {
        // The name slots start at byte 784 + 16 = 800 and take 13 bytes each, so the third one is
        // at 826. Each is cleared first; otherwise the short name "x" would keep the tail of the
        // old name behind it.
        std::fill_n(bytes.begin() + 784 + 16 + 13 * i, 13, 0);
        // The longest of the three names, CABEHE10.PCX, has 12 characters, so each slot still ends
        // in at least one zero byte.
        std::copy_n(names[i], std::strlen(names[i]), bytes.begin() + 784 + 16 + 13 * i);
    }
    const fs::path def = dir.Write("other.def", bytes);
    ProgramRun run = RunCli({"extract", def.string(), (dir / "out").string()}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The warning counts all three frames but spells out only the first; the others are covered by
    // the summary's "renamed:" lines.
    EXPECT_NE(run.err.find("warning: 3 frame names cannot come from any file name under the tool's name rule, so the "
                           "rebuilt DEF names those frames differently (the first: Group 1, frame 1 \"CABEHE10.PCX\" as "
                           "CABEHE10.bmp)"),
              std::string::npos)
        << run.err;
    // The rebuild differs in those names alone; the folder separator became '_'.
    EXPECT_NE(run.out.find("rebuilds other.def byte for byte but for the names of the 3 frames written under other names."),
              std::string::npos)
        << run.out << run.err;
    EXPECT_NE(run.out.find("  renamed:  Group 1, frame 2 \"a/b.pcx\" as a_b.bmp\n"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(dir / "out" / "CABEHE10.bmp"));
    EXPECT_TRUE(fs::exists(dir / "out" / "a_b.bmp"));
    EXPECT_TRUE(fs::exists(dir / "out" / "x.bmp"));
    // The pictures are the frames all the same.
    EXPECT_EQ(ReadBytes(dir / "out" / "x.bmp"), ReadBytes(dir / "src" / "stand12.bmp"));
}

TEST(Extract, ExistingFilesAreNeverReplacedWithoutForce) {
    TempDir dir;
    const compiler::CompileResult compiled =
        CompileFrames(dir / "src", {Creatures("stand", 2, 40, 30, 1)}, "c.def", [](model::Workspace& ws) { Type(ws, 0); });
    const fs::path out = dir / "out";
    dir.WriteText("out/notes.txt", "mine");
    dir.WriteText("out/stand11.bmp", "my own picture");
    const auto before = dir.Snapshot();

    ProgramRun refused = RunCli({"extract", compiled.path.string(), out.string()}, dir.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("already exists; nothing was written"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find((out / "stand11.bmp").string()), std::string::npos) << refused.err;
    EXPECT_EQ(dir.Snapshot(), before);

    ProgramRun forced = RunCli({"extract", "--force", compiled.path.string(), out.string()}, dir.path());
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    // --force replaces only the files extract writes itself; others in the folder stay.
    EXPECT_EQ(ReadText(out / "notes.txt"), "mine");
    // The rebuild can match only if the foreign stand11.bmp was replaced by the real picture.
    EXPECT_EQ(Rebuild(out / "c.H3L", dir / "rebuilt.def"), ReadBytes(compiled.path));
}

TEST(Extract, DamagedDefsWriteNothing) {
    TempDir dir;
    const compiler::CompileResult compiled =
        CompileFrames(dir / "src", {Creatures("stand", 2, 40, 30, 1)}, "c.def", [](model::Workspace& ws) { Type(ws, 0); });
    std::vector<std::uint8_t> cut = ReadBytes(compiled.path);
    // Cutting 10 bytes off the end damages the record stored last and leaves the first frame
    // readable. The missing output folder below then shows that the good frame was not written
    // before the bad one was found.
    cut.resize(cut.size() - 10);
    const fs::path damaged = dir.Write("cut.def", cut);
    ProgramRun run = RunCli({"extract", damaged.string(), (dir / "out").string()}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Group 1, frame 2: the record of"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(damaged.string()), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out"));

    ProgramRun missing = RunCli({"extract", (dir / "none.def").string(), (dir / "out").string()}, dir.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("File not found"), std::string::npos);
}

TEST(Extract, ADefNameTheProjectCannotHoldWritesNothing) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so on Windows the code below compiles but does not run.
    GTEST_SKIP() << "no file name on Windows holds a line break";
#endif
    TempDir dir;
    const compiler::CompileResult compiled =
        CompileFrames(dir / "src", {Creatures("stand", 3, 40, 30, 1)}, "c.def", [](model::Workspace& ws) { Type(ws, 0); });
    const fs::path def = dir / "two\nlines.def";
    // The DEF is compiled under a plain name and then copied, so only its file name is unusual and
    // its content is sound.
    fs::copy_file(compiled.path, def);
    ProgramRun run = RunCli({"extract", def.string(), (dir / "out").string()}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    // The line break is shown as the four characters \x0a, which keeps the message on one line.
    // The whole error text is compared, so nothing else may be printed there.
    EXPECT_EQ(run.err, "spriteloom-cli extract: A DefList cannot hold a line break in the DEF file's name: two\\x0alines.def\n");
    EXPECT_FALSE(fs::exists(dir / "out")) << "no picture written before the project fails";
}

TEST(Extract, NoOutputFolderIsAUsageError) {
    TempDir dir;
    // x.def does not exist, yet the exit code is 2 and not the 1 of a missing file: the arguments
    // are checked first.
    EXPECT_EQ(RunCli({"extract", "x.def"}, dir.path()).exitCode, 2);
}

// Two frames named "a.bmp.pcx" of different pictures: extract writes a.bmp and 2/a.bmp.
fs::path DefOfTwoPictures(const TempDir& dir) {
    // The two sources have the same file name in different folders, which gives both frames one
    // name. Since their pictures differ, neither file can stand for both, and the second goes into
    // the subfolder 2. The tests below rely on those two paths.
    const compiler::CompileResult compiled = CompileFrames(
        dir / "src", {{{"a.bmp", CreatureLikeImage(40, 30, 1)}, {"other/a.bmp", CreatureLikeImage(40, 30, 2)}}}, "c.def",
        [](model::Workspace& ws) { Type(ws, 0); });
    return compiled.path;
}

// Extract writes only into OUTDIR and never through a link; --force replaces only regular files.
#ifndef _WIN32  // symbolic links and a FIFO
TEST(Extract, LinksAndOtherThingsInTheOutputFolderAreRefusedNotFollowed) {
    struct Case {
        const char* what;
        // Puts the obstacle in place before extract runs. It returns void because one of the cases
        // uses ASSERT_EQ, which gtest allows only in functions that return nothing.
        std::function<void(const fs::path& out, const fs::path& elsewhere)> setUp;
        bool force;
        std::string text;
        std::string where;  // relative to OUTDIR
    };
    const std::string noLinks = "; extract never writes through a link";
    // Each obstacle stands at one of the two paths DefOfTwoPictures leads extract to, a.bmp or the
    // folder 2. Those with --force show that it lifts the refusal for regular files only, not for
    // links, a FIFO or a file in a folder's place.
    const Case cases[] = {
        {"a subfolder that links elsewhere",
         [](const fs::path& out, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, out / "2"); }, false,
         "A symbolic link stands where extract makes a folder" + noLinks, "2"},
        {"a file that links elsewhere, with --force",
         [](const fs::path& out, const fs::path& elsewhere) { fs::create_symlink(elsewhere / "a.bmp", out / "a.bmp"); },
         true, "A symbolic link stands where extract writes a file" + noLinks, "a.bmp"},
        {"a link to no file yet",
         [](const fs::path& out, const fs::path& elsewhere) { fs::create_symlink(elsewhere / "new.bmp", out / "a.bmp"); },
         false, "A symbolic link stands where extract writes a file" + noLinks, "a.bmp"},
        {"a FIFO, with --force",
         [](const fs::path& out, const fs::path&) { ASSERT_EQ(::mkfifo((out / "a.bmp").c_str(), 0600), 0); }, true,
         "Something other than a file stands where extract writes one (--force replaces only files)", "a.bmp"},
        {"a file where a subfolder goes, with --force",
         [](const fs::path& out, const fs::path&) { std::ofstream(out / "2") << "mine"; }, true,
         "A file stands where extract makes a folder", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path def = DefOfTwoPictures(dir);
        const fs::path out = dir / "out", elsewhere = dir / "elsewhere";
        fs::create_directories(out);
        // The target of two of the links. Had extract followed one, this text would have been
        // overwritten and the snapshots would differ.
        dir.WriteText("elsewhere/a.bmp", "not extract's");
        c.setUp(out, elsewhere);
        // Taken after setUp, so the obstacle is part of what must stay as it was.
        const auto before = dir.Snapshot();
        std::vector<std::string> args = {"extract", def.string(), out.string()};
        if (c.force) args.push_back("--force");
        const ProgramRun run = RunCli(args, dir.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "spriteloom-cli extract: " + c.text + ": " + (out / c.where).string() + "\n");
        EXPECT_EQ(dir.Snapshot(), before);
        // Looks at the names left directly in the output folder, where a refused run must have
        // cleaned up after itself.
        for (const auto& e : fs::directory_iterator(out))
            EXPECT_FALSE(e.path().filename().string().starts_with(".spriteloom")) << "a scratch folder left";
    }
}
#endif

TEST(Extract, MaxOutputSetsTheLimitOfThePictures) {
    TempDir dir;
    const fs::path def = DefOfTwoPictures(dir);
    // An 8-bit BMP has 14 + 40 + 1024 = 1078 bytes before its pixels, and rows of 40 bytes need no
    // padding. That makes 2278 bytes a picture and 4556 for both, more than the 4096 of 4K and
    // less than the 5120 of 5KiB.
    const std::uint64_t pictures = 2 * (1078 + 40 * 30);
    const ProgramRun refused =
        RunCli({"extract", def.string(), (dir / "out").string(), "--max-output", "4K"}, dir.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "spriteloom-cli extract: The 2 pictures would take " + std::to_string(pictures) +
                               " bytes, more than the 4 KiB that extract writes at most (--max-output SIZE raises the "
                               "limit): " + def.string() + "\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
    // Sizes that cannot be read are usage errors with exit code 2, unlike a readable size that is
    // too small, which gives 1.
    for (const std::string size : {"4.5K", "x", "1Q", ""}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(RunCli({"extract", def.string(), (dir / "out").string(), "--max-output", size}, dir.path()).exitCode,
                  2);
    }
    // The first size is exactly what the pictures take, so the limit itself is still allowed. The
    // second and third runs find the files of the one before, hence --force.
    for (const std::string& size : std::vector<std::string>{std::to_string(pictures), "5KiB", "1g"}) {
        SCOPED_TRACE(size);
        const ProgramRun run =
            RunCli({"extract", "--force", def.string(), (dir / "out").string(), "--max-output", size}, dir.path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
}

// Other tools store type-1 runs of any palette index, as the game's engine draws them: such a
// DEF is read and taken apart, with a note that its frames do not come back byte for byte.
TEST(Extract, RunsOfAnyIndexFromOtherToolsAreTakenApart) {
    TempDir dir;
    // An 8 x 4 canvas with 6 x 2 stored pixels of index 52, placed at column 1, row 1.
    const std::vector<std::uint8_t> record = SharedRowRecord(8, 4, 6, 2, 52, 1, 1);
    const fs::path def = dir.Write("other.def", DefOfRecords({{0, {{"runs0001.pcx", record}}}}, 8, 4));
    // The info command must accept the same record, not only extract.
    const ProgramRun info = RunCli({"info", def.string()}, dir.path());
    EXPECT_EQ(info.exitCode, 0) << info.err;
    const ProgramRun run = RunCli({"extract", def.string(), (dir / "out").string()}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("note: Compiling the project does not rebuild the DEF byte for byte"), std::string::npos)
        << run.err;
    const imaging::IndexedImage picture = imaging::DecodeBmp(ReadBytes(dir / "out" / "runs0001.bmp"), "runs0001.bmp");
    // Six pixels of 52 in rows 1 and 2, from column 1, on the 8 x 4 canvas.
    imaging::IndexedImage expected(8, 4);
    // The stored part starts at 1 both ways, so it covers columns 1 to 6 and rows 1 to 2; the rest
    // of the canvas keeps the value a new image has.
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 6; ++x) expected.at(x, y) = 52;
    EXPECT_EQ(picture.pixels, expected.pixels);
}

// Frames of other names that share one record are one picture each, the record decoded once.
TEST(Extract, FramesOfOtherNamesThatShareARecordEachGetItsPicture) {
    TempDir dir;
    const std::vector<std::uint8_t> record = SharedRowRecord(20, 10, 12, 6, 9, 4, 2);
    // Only the first frame brings a record. The other two, one of them in another group, refer to
    // record 0 and store nothing of their own.
    const fs::path def = dir.Write("shared.def", DefOfRecords({{0, {{"walk0001.pcx", record}, {"walk0002.pcx", {}, 0}}},
                                                               {1, {{"stand001.pcx", {}, 0}}}},
                                                              20, 10));
    const ProgramRun run = RunCli({"extract", def.string(), (dir / "out").string()}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The first frame is drawn on the DEF's canvas, the others at the size their record shows
    // (their lowest stored row is not transparent): 20 x 8.
    EXPECT_EQ(imaging::DecodeBmp(ReadBytes(dir / "out" / "walk0001.bmp"), "walk0001.bmp").height, 10);
    const std::vector<std::uint8_t> second = ReadBytes(dir / "out" / "walk0002.bmp");
    const imaging::IndexedImage picture = imaging::DecodeBmp(second, "walk0002.bmp");
    // Two empty rows above the six stored ones make 8; the two rows below them are not part of the
    // record's visible height.
    EXPECT_EQ(picture.height, 8);
    // Column 4, row 2 is the top left stored pixel, so the shared record is drawn at its own
    // offset here too.
    EXPECT_EQ(picture.at(4, 2), 9);
    EXPECT_EQ(ReadBytes(dir / "out" / "stand001.bmp"), second);
}

// A frame whose picture the tool's own BMP reader would refuse is refused before anything is
// written, rather than written and then found not to rebuild.
TEST(Extract, PicturesNoBmpFrameCanHoldAreRefusedUpFront) {
    struct Case {
        // Also the size as the error message writes it, so it has to keep the form "width x
        // height".
        const char* what;
        std::uint32_t width, height;
    };
    // One size has no pixels at all, and the other is a single column over the widest allowed,
    // 65532.
    for (const Case& c : {Case{"0 x 0", 0, 0}, Case{"65533 x 1", 65533, 1}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // A frame that stores nothing on a canvas of that size.
        const std::vector<std::uint8_t> record = SharedRowRecord(c.width, c.height, c.width, 0, 0, 0, 0);
        const fs::path def = dir.Write("odd.def", DefOfRecords({{0, {{"odd.pcx", record}}}}, c.width, c.height));
        const ProgramRun run = RunCli({"extract", def.string(), (dir / "out").string()}, dir.path());
        EXPECT_EQ(run.exitCode, 1);
        // The message is compared whole, so it must name the frame, its size, the limits and the
        // DEF, and no second message may follow.
        EXPECT_EQ(run.err, "spriteloom-cli extract: Group 1, frame 1: its picture would be " + std::string(c.what) +
                               " pixels, which no BMP frame can be (1 x 1 to 65532 x 65535 pixels, at most 256 MiB): " +
                               def.string() + "\n");
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

}  // namespace
}  // namespace spriteloom::testing
