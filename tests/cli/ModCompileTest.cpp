// spriteloom-cli compile over whole mods: several inputs (projects, animation files, folders) in
// one call, the window's settings as flags, --deps for make and ninja, the --json report.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "compiler/CompileDef.h"
#include "compiler/DefReader.h"
#include "model/Workspace.h"
#include "projects/DefList.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/PngBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::ReadBytes;
using testing::ReadText;
using testing::RunCli;
using testing::TempDir;

// The names of the files under `folder`, relative to it.
std::vector<std::string> FilesUnder(const fs::path& folder) {
    // Directory iteration comes in no fixed order, so the names are sorted to compare with a
    // literal list. Folders are skipped: an empty folder does not show up in the result.
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) names.push_back(fs::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A mod of three inputs in `mod/`: a project (two groups of creature-like BMP frames), an
// animation file (indexed PNG frames) and a folder with numbered group folders.
class ModCompile : public ::testing::Test {
protected:
    ModCompile() {
        fs::create_directories(mod);
        model::Workspace ws;
        ws.Start(mod);
        for (int i = 0; i < 5; ++i) {
            ws.frames.Append(dir.Write("mod/knight/walk" + std::to_string(i + 1) + ".bmp",
                                       testing::BmpBytes(testing::CreatureLikeImage(40, 30, i + 1)))
                                 .string());
            if (i == 2) ws.frames.AddSeparator();
        }
        ws.settings.SetChecked(model::Check::Shadow, true);
        projects::SaveDefList(ws, mod / "knight/knight.h3l");

        for (int i = 1; i <= 3; ++i)
            dir.Write("mod/arrow/frames/a" + std::to_string(i) + ".png",
                      testing::IndexedPngBytes(testing::CreatureLikeImage(24, 12, 10 + i)));
        dir.WriteText("mod/arrow/arrow.json",
                      "// three frames\n{\"basepath\": \"frames/\", \"sequences\": [{\"group\": 0, \"frames\": "
                      "[\"a1.png\", \"a2.png\", \"a3.png\",]},]}\n");

        int seed = 20;
        for (const char* frame : {"mob/10-fly/fly10.bmp", "mob/10-fly/fly2.bmp", "mob/00-idle/idle.bmp",
                                  "mob/02-walk/walk10.bmp", "mob/02-walk/walk9.BMP", "mob/02-walk/walk1.bmp"})
            dir.Write("mod/" + std::string(frame), testing::BmpBytes(testing::CreatureLikeImage(30, 20, ++seed)));
    }

    // Members are initialised in the order they are declared, so `dir` has to stand before `mod`,
    // which is built from it. The inputs are relative to `mod`, which the tests pass as the
    // working folder.
    TempDir dir;
    const fs::path mod = dir / "mod";
    const std::vector<std::string> inputs{"knight/knight.h3l", "arrow/arrow.json", "mob"};
};

TEST_F(ModCompile, SeveralInputsGiveTheBytesOfOneCallEach) {
    // The first four elements are the command and the three inputs. The later resize(4) relies on
    // that, so new flags belong after the inputs.
    std::vector<std::string> args{"compile"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), {"--out-dir", "out", "--quiet"});
    const ProgramRun all = RunCli(args, mod);
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.err, "");
    // The test has not created `out`, so the run has to. In an output folder the project's DEF is
    // named after the project file, not Temp.def as it is by default.
    EXPECT_EQ(FilesUnder(mod / "out"), (std::vector<std::string>{"arrow.def", "knight.def", "mob.def"}));

    // In the order of `inputs`, unlike the sorted list above, because index i pairs an input with
    // its DEF.
    const std::vector<std::string> names{"knight.def", "arrow.def", "mob.def"};
    fs::create_directories(mod / "one");
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // One job here, while the run above leaves the number of jobs to the program: equal bytes
        // also show that the result does not depend on it.
        const ProgramRun one = RunCli({"compile", inputs[i], "-o", "one/" + names[i], "--quiet", "--jobs", "1"}, mod);
        ASSERT_EQ(one.exitCode, 0) << one.err;
        EXPECT_EQ(ReadBytes(mod / "out" / names[i]), ReadBytes(mod / "one" / names[i])) << inputs[i];
    }

    // Without -o or --out-dir each writes its own default: Temp.def beside the project, NAME.def
    // beside the animation file and the folder.
    args.resize(4);
    // Cutting the arguments to four has dropped --quiet too, so this run prints the "wrote" lines
    // that are checked below.
    const ProgramRun defaults = RunCli(args, mod);
    ASSERT_EQ(defaults.exitCode, 0) << defaults.err;
    EXPECT_EQ(ReadBytes(mod / "knight/Temp.def"), ReadBytes(mod / "one/knight.def"));
    EXPECT_EQ(ReadBytes(mod / "arrow/arrow.def"), ReadBytes(mod / "one/arrow.def"));
    EXPECT_EQ(ReadBytes(mod / "mob.def"), ReadBytes(mod / "one/mob.def"));
    for (const fs::path& wrote : {mod / "knight/Temp.def", mod / "arrow/arrow.def", mod / "mob.def"})
        EXPECT_TRUE(Contains(defaults.out, "wrote " + wrote.string())) << defaults.out;
}

TEST_F(ModCompile, ABrokenInputDoesNotStopTheOthers) {
    // A frame that is no picture, in the middle of the list: found while the frames are encoded.
    dir.WriteText("mod/knight/walk4.bmp", "not a picture");
    // A project that names a frame that is not there: found while it is planned.
    dir.WriteText("mod/lost.h3l", "0\r\n2\r\nTemp.def\r\nFALSE\r\nFALSE\r\nFALSE\r\n0\r\n0\r\n\r\n-1\r\nFALSE\r\n"
                                  "FALSE\r\nFALSE\r\nAuto\r\nAuto\r\nnowhere/gone.bmp  0+\r\n");
    // The old DEF is put in place before the run, with a text no compile would give, so that a
    // file left alone can be told from one replaced.
    fs::create_directories(mod / "out");
    dir.WriteText("mod/out/knight.def", "the DEF of an earlier build");

    // Both broken inputs stand before the good ones. A run that stopped at the first failure would
    // leave arrow.def and mob.def unwritten.
    const ProgramRun run = RunCli(
        {"compile", "knight/knight.h3l", "lost.h3l", "arrow/arrow.json", "mob", "--out-dir", "out", "--jobs", "3"},
        mod);
    // One failed input is enough for exit code 1, even when others were written. Exit code 2 is
    // kept for arguments that are wrong in themselves.
    EXPECT_EQ(run.exitCode, 1);
    // The good ones are written, the broken ones not (the old DEF stays), no temporary file.
    EXPECT_EQ(FilesUnder(mod / "out"), (std::vector<std::string>{"arrow.def", "knight.def", "mob.def"}));
    EXPECT_EQ(ReadText(mod / "out/knight.def"), "the DEF of an earlier build");
    EXPECT_TRUE(Contains(run.out, "wrote " + (mod / "out/arrow.def").string())) << run.out;
    EXPECT_TRUE(Contains(run.out, "wrote " + (mod / "out/mob.def").string())) << run.out;
    EXPECT_FALSE(Contains(run.out, "knight.def")) << run.out;
    // Each failure names its input and its file.
    EXPECT_TRUE(Contains(run.err, "spriteloom-cli compile: knight/knight.h3l: ")) << run.err;
    // The input is named as it was typed, the frame inside it by its full path.
    EXPECT_TRUE(Contains(run.err, (mod / "knight/walk4.bmp").string())) << run.err;
    EXPECT_TRUE(Contains(run.err, "spriteloom-cli compile: lost.h3l: File not found: " +
                                      (mod / "nowhere/gone.bmp").string()))
        << run.err;
    EXPECT_FALSE(Contains(run.err, "arrow")) << run.err;
}

TEST_F(ModCompile, OutputsThatClashAreRefusedBeforeAnythingRuns) {
    // The second arrow.json has the same name in another folder, so the two clash only when
    // --out-dir brings their DEFs together. It is copied before the files are listed, so it does
    // not count as a change.
    fs::copy(mod / "arrow/arrow.json", mod / "knight/arrow.json");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string clash;
    };
    // In the second case both arguments mean one folder, spelled in two ways. Comparing the
    // arguments as text would miss it; the clash shows only in the output paths, which are both
    // the default mob.def.
    const Case cases[] = {
        {"two inputs of one name", {"compile", "arrow/arrow.json", "mob", "knight/arrow.json", "--out-dir", "out"},
         "arrow/arrow.json and knight/arrow.json would both write the same DEF: " + (mod / "out/arrow.def").string()},
        {"one input twice", {"compile", "mob", "./mob/"}, "mob and ./mob/ would both write the same DEF"},
    };
    for (const Case& c : cases) {
        // Listed anew for each case and compared after the run, so a DEF, a report or a temporary
        // file left behind by a refused call would show as an extra name.
        const auto before = FilesUnder(mod);
        const ProgramRun run = RunCli(c.args, mod);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(Contains(run.err, c.clash)) << c.what << ": " << run.err;
        EXPECT_TRUE(Contains(run.err, "nothing compiled")) << c.what;
        EXPECT_EQ(FilesUnder(mod), before) << c.what;
    }
}

TEST_F(ModCompile, UsageErrorsExit2) {
    // Each row has one thing wrong that shows without reading the input. "1,256" also has too few
    // ids for the three groups of `mob`, but a wrong count exits with 1, so the 2 expected here
    // means that the value itself was refused. Likewise border 0 is refused because frames count
    // from 1.
    const std::vector<std::vector<std::string>> cases = {
        {"compile", "mob", "arrow/arrow.json", "-o", "x.def"},
        {"compile", "mob", "-o", "x.def", "--out-dir", "out"},
        {"compile", "mob", "--shadow", "--no-shadow"},
        {"compile", "mob", "--fixed-size", "450"},
        {"compile", "mob", "--fixed-size", "450x400", "--no-fixed-size"},
        {"compile", "mob", "--border", "0"},
        {"compile", "mob", "--border", "3-1"},
        {"compile", "mob", "--offset-x", "left"},
        {"compile", "mob", "--monster-type", "15"},
        {"compile", "mob", "--group-ids", "1,256"},
        {"compile", "mob", "--def-type", "50"},
        {"compile", "mob", "--encoding", "4"},
    };
    const auto before = FilesUnder(mod);
    for (const auto& args : cases) {
        const ProgramRun run = RunCli(args, mod);
        // The message reads args[2] and args[3], so every row above needs at least four elements;
        // the shortest have exactly four.
        EXPECT_EQ(run.exitCode, 2) << args[2] << " " << args[3] << "\n" << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_EQ(FilesUnder(mod), before) << "nothing written";
}

TEST_F(ModCompile, HelpNamesTheWindowsControlForEachSetting) {
    const ProgramRun run = RunCli({"compile", "--help"}, mod);
    EXPECT_EQ(run.exitCode, 0);
    // The captions are matched with their quotes and exactly as written, including the blank at
    // the end of "Generate Shadow ". Changing a caption in the help means changing it here.
    for (const char* control : {"\"Type\"", "\"Formats\"", "\"Generate Shadow \"", "\"Create Light border (For Check only)\"",
                                "\"Fixed Size:\"", "\"X:\"", "\"Y:\"", "\"Frame name mask\"", "\"Type of monster\"",
                                "\"Custom\"", "\"Check For SolidColor\""})
        EXPECT_TRUE(Contains(run.out, control)) << control;
}

// A DEF compiled in this process from a workspace as the window would have it.
std::vector<std::uint8_t> CompiledInProcess(model::Workspace& ws, const fs::path& def) {
    ws.settings.defFile.text = def.string();
    testing::FakePrompter prompter;
    EXPECT_TRUE(compiler::CompileDef(ws, prompter).written);
    return ReadBytes(def);
}

TEST_F(ModCompile, AGivenFixedSizeStandsOnALoadedProject) {
    // Frames of 452 x 400: loading shows that size in the fixed-size fields.
    model::Workspace ws;
    ws.Start(mod);
    for (int i = 0; i < 3; ++i)
        ws.frames.Append(dir.Write("mod/big/b" + std::to_string(i) + ".bmp",
                                   testing::BmpBytes(testing::CreatureLikeImage(452, 400, i + 1)))
                             .string());
    projects::SaveDefList(ws, mod / "big/big.h3l");

    const ProgramRun run = RunCli({"compile", "big/big.h3l", "-o", "big.def", "--fixed-size", "450x400"}, mod);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "frame size 450 x 400")) << run.out;
    // Only a transparent edge was cut: no warning.
    EXPECT_EQ(run.err, "");
    const compiler::DefFile def = compiler::ReadDefFile(mod / "big.def");
    EXPECT_EQ(def.width, 450u);
    EXPECT_EQ(def.height, 400u);

    // The same as ticking "Fixed Size:" and typing 450 and 400 after loading.
    ws.settings.SetChecked(model::Check::FixedSize, true);
    ws.settings.fixedWidth.text = "450";
    ws.settings.fixedHeight.text = "400";
    EXPECT_EQ(ReadBytes(mod / "big.def"), CompiledInProcess(ws, dir / "window.def"));
}

// A fixed size that cuts into the figures: the DEF is written, and a warning names the size and
// the first frames with their sizes, on stderr and in the report.
TEST_F(ModCompile, AFixedSizeThatCutsThePicturesWarns) {
    const ProgramRun run = RunCli({"compile", "knight/knight.h3l", "-o", "small.def", "--fixed-size", "16x16"}, mod);
    // Cutting into the pictures is a warning, not a failure: the exit code stays 0 and the DEF is
    // there to read.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(compiler::ReadDefFile(mod / "small.def").width, 16u);
    // Three frames are listed by name and the rest are counted: 5 frames, 3 named, "and 2 others".
    // The separator between the groups is not counted as a frame.
    const std::string warning =
        "The fixed size 16 x 16 cut away a part of the picture of 5 frames: frame 1 (walk1.bmp, 40 x 30), frame 2 "
        "(walk2.bmp, 40 x 30), frame 3 (walk3.bmp, 40 x 30) and 2 others. The DEF was written; untick \"Fixed "
        "Size:\" or set a size the pictures fit in.";
    // Compared as a whole, so nothing else may be printed on stderr for this call.
    EXPECT_EQ(run.err, "spriteloom-cli compile: " + warning + "\n");

    const ProgramRun json =
        RunCli({"compile", "knight/knight.h3l", "-o", "small.def", "--fixed-size", "16x16", "--json"}, mod);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // The first 60 characters end within "5 frames", well before the quotes around "Fixed Size:",
    // which JSON would escape. The quote in front pins the match to the start of a JSON string.
    EXPECT_TRUE(Contains(json.out, "\"" + warning.substr(0, 60))) << json.out;
}

// A notice that does not end its own sentence names what it concerns, as every other line does:
// an animation file's note names the file.
TEST_F(ModCompile, ANoteOfAnAnimationFileNamesTheFile) {
    dir.WriteText("mod/note.json",
                  R"({"sequences": [{"group": 0, "generateShadow": true, "frames": ["knight/walk1.bmp"]}]})");
    const ProgramRun run = RunCli({"compile", "note.json", "-o", "note.def"}, mod);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.err.starts_with("spriteloom-cli compile: The animation asks the engine to make a shadow"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "unless --shadow is given: " + (mod / "note.json").string() + "\n")) << run.err;
}

TEST_F(ModCompile, BorderMarksExactlyTheFramesNamed) {
    const ProgramRun run = RunCli({"compile", "knight/knight.h3l", "-o", "border.def", "--border", "1,3"}, mod);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(RunCli({"compile", "knight/knight.h3l", "-o", "plain.def"}, mod).exitCode, 0);
    EXPECT_NE(ReadBytes(mod / "border.def"), ReadBytes(mod / "plain.def"));

    // The window: the project loaded, "Create Light border" ticked, frames 1 and 3 marked.
    for (const auto& [marks, same] : std::vector<std::pair<std::vector<int>, bool>>{{{0, 2}, true}, {{0, 3}, false}}) {
        model::Workspace ws;
        ws.Start(mod);
        testing::FakePrompter prompter;
        ASSERT_TRUE(projects::LoadDefList(ws, prompter, projects::DefListChoice{mod / "knight/knight.h3l"},
                                          [] { return std::string(); })
                        .complete);
        ws.settings.SetChecked(model::Check::LightBorder, true);
        for (int entry : marks) ws.frames.SetMark(entry, true);  // entries 0, 2: frames 1, 3; entry 3 a separator
        EXPECT_EQ(ReadBytes(mod / "border.def") == CompiledInProcess(ws, dir / "window.def"), same);
    }
}

TEST_F(ModCompile, NumberedGroupFoldersGiveTheirIdsAndFramesComeInNaturalOrder) {
    const ProgramRun run = RunCli({"compile", "mob", "--quiet"}, mod);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const compiler::DefFile def = compiler::ReadDefFile(mod / "mob.def");
    ASSERT_EQ(def.groups.size(), 3u);
    std::vector<std::uint32_t> ids;
    // One list of names per group, in step with `ids`. Traced: walk1.bmp has 9 characters, gets
    // three 0xCD in front to make 12, and the first 8 are kept, which is three 0xCD and "walk1".
    // walk10.bmp has 10, gets two, and keeps "walk10". fly2.bmp has 8 and stays whole, extension
    // included. ".pcx" follows in each case. In the expected text "fly10" is a literal of its own,
    // because its f is a hex digit and would be read as part of the escape before it.
    std::vector<std::vector<std::string>> names;
    for (const compiler::DefGroup& g : def.groups) {
        ids.push_back(g.id);
        names.emplace_back();
        for (const compiler::DefFrame& f : g.frames) names.back().push_back(f.name);
    }
    // The number in front of the folder name is the id, leading zeros dropped: 00-idle gives 0,
    // 02-walk 2 and 10-fly 10.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 2, 10}));
    // Names of 9 to 11 characters are padded in front with 0xCD, then cut to 8.
    EXPECT_EQ(names, (std::vector<std::vector<std::string>>{{"idle.bmp.pcx"},
                                                            {"\xCD\xCD\xCDwalk1.pcx", "\xCD\xCD\xCDwalk9.pcx",
                                                             "\xCD\xCDwalk10.pcx"},
                                                            {"fly2.bmp.pcx", "\xCD\xCD\xCD" "fly10.pcx"}}));
}

TEST_F(ModCompile, DepsNameTheInputAndEveryFrame) {
    // Blanks in both the folder and the file name, because in a rule for make they separate names
    // and have to be escaped.
    dir.Write("mod/my art/a b.bmp", testing::BmpBytes(testing::CreatureLikeImage(12, 10, 3)));
    const ProgramRun run =
        RunCli({"compile", "knight/knight.h3l", "my art", "--out-dir", "out", "--deps", "--quiet"}, mod);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The first rule makes the DEF depend on the input and its frames; the last frame has no
    // backslash, which ends the rule. Then each frame gets a rule with no recipe, so that make
    // does not stop with an error when a frame listed here has since been deleted.
    EXPECT_EQ(ReadText(mod / "out/knight.def.d"),
              "out/knight.def: knight/knight.h3l \\\n"
              "  knight/walk1.bmp \\\n  knight/walk2.bmp \\\n  knight/walk3.bmp \\\n"
              "  knight/walk4.bmp \\\n  knight/walk5.bmp\n"
              "\nknight/walk1.bmp:\n\nknight/walk2.bmp:\n\nknight/walk3.bmp:\n\nknight/walk4.bmp:\n"
              "\nknight/walk5.bmp:\n");
    // Only the text inside is escaped; the name of the file on disk keeps its plain blank. For a
    // folder, the folder itself stands as the input.
    EXPECT_EQ(ReadText(mod / "out/my art.def.d"), "out/my\\ art.def: my\\ art \\\n  my\\ art/a\\ b.bmp\n\nmy\\ art/a\\ b.bmp:\n");

    // -o names the target as given; frames outside the working folder are absolute.
    const ProgramRun there = RunCli({"compile", "../arrow/arrow.json", "-o", "./a.def", "--deps"}, mod / "knight");
    ASSERT_EQ(there.exitCode, 0) << there.err;
    // The call runs in mod/knight, so the frames in mod/arrow lie outside its working folder. The
    // input still keeps its relative spelling in the rule, and the .d file lies beside the DEF.
    const std::string arrowFrames = (mod / "arrow/frames").string();
    EXPECT_EQ(ReadText(mod / "knight/a.def.d"),
              "./a.def: ../arrow/arrow.json \\\n  " + arrowFrames + "/a1.png \\\n  " + arrowFrames + "/a2.png \\\n  " +
                  arrowFrames + "/a3.png\n\n" + arrowFrames + "/a1.png:\n\n" + arrowFrames + "/a2.png:\n\n" +
                  arrowFrames + "/a3.png:\n");
}

TEST_F(ModCompile, JsonReportsEveryInput) {
    // One input fails and the other succeeds, so that both kinds of result appear in one report.
    dir.WriteText("mod/knight/walk4.bmp", "not a picture");
    const ProgramRun run =
        RunCli({"compile", "knight/knight.h3l", "arrow/arrow.json", "--out-dir", "out", "--json"}, mod);
    EXPECT_EQ(run.exitCode, 1);
    // No summaries: stdout is the report alone.
    EXPECT_TRUE(run.out.starts_with("{\n")) << run.out;
    EXPECT_TRUE(run.out.ends_with("}\n\n") || run.out.ends_with("}\n")) << run.out;
    EXPECT_FALSE(Contains(run.out, "wrote "));
    // Each part is looked for by itself, so the order of the keys is free, but the blanks around
    // the colon are part of the match. The size is taken from the DEF on disk after the run.
    for (const std::string& part :
         {std::string("\"input\" : \"knight/knight.h3l\""), std::string("\"ok\" : false"),
          "\"file\" : \"" + (mod / "knight/walk4.bmp").string() + "\"", std::string("\"input\" : \"arrow/arrow.json\""),
          "\"output\" : \"" + (mod / "out/arrow.def").string() + "\"", std::string("\"ok\" : true"),
          "\"size\" : " + std::to_string(fs::file_size(mod / "out/arrow.def")), std::string("\"defType\" : \"$47\"")})
        EXPECT_TRUE(Contains(run.out, part)) << part << "\n" << run.out;
}

TEST_F(ModCompile, GroupIdsAndBorderThatDoNotFitTheInputFailIt) {
    // The ids go to every input of the call. Two ids fit the project and not the folder, so one
    // input fails and the other is still written.
    const ProgramRun run =
        RunCli({"compile", "knight/knight.h3l", "mob", "--out-dir", "out", "--group-ids", "4,9"}, mod);
    EXPECT_EQ(run.exitCode, 1);
    // The project has two groups, the folder three.
    EXPECT_TRUE(Contains(run.err, "mob: --group-ids gives 2 ids, and the input has 3 groups")) << run.err;
    EXPECT_EQ(FilesUnder(mod / "out"), std::vector<std::string>{"knight.def"});
    // The ids are given out in the order of the groups: the second group gets the second id, 9.
    EXPECT_EQ(compiler::ReadDefFile(mod / "out/knight.def").groups[1].id, 9u);

    // The folder has 1 + 3 + 2 = 6 frames, so 7 is the first number out of range. It is well
    // formed and can be judged only once the input is read, hence exit code 1 and not 2.
    const ProgramRun border = RunCli({"compile", "mob", "--border", "7"}, mod);
    EXPECT_EQ(border.exitCode, 1);
    EXPECT_TRUE(Contains(border.err, "--border names frame 7, and the input has 6 frames")) << border.err;
}

// make or ninja, run on a copy of examples/mod: a second run builds nothing, and a touched frame
// rebuilds its DEF alone.
class ModBuildTools : public ::testing::Test {
protected:
    // The copy's files an hour old, so that what a build writes is newer than all of them.
    ModBuildTools() {
        fs::copy(fs::path(SPRITELOOM_SOURCE_DIR) / "examples/mod", mod, fs::copy_options::recursive);
        // DEFs that a build in the source tree left behind would be copied too, and the first
        // build could then find some of its work done.
        fs::remove_all(mod / "out");
        const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
        // Copied files get the time of the copy, so they are set back after copying. Folders are
        // included, since a build may depend on a folder's time as well.
        for (const auto& e : fs::recursive_directory_iterator(mod)) fs::last_write_time(e.path(), hourAgo);
        // The iterator does not yield the folder it starts from, so that one is set by itself.
        fs::last_write_time(mod, hourAgo);
    }

    // `command -v` is the shell's own way to look up a program and gives 0 when it is found. The
    // name goes into the command line as it is, so it has to be a plain word.
    static bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null").c_str()) == 0; }

    // The file system stamps a written file from a coarse clock, which can lag the clock a test
    // reads by a few milliseconds: a frame stamped "now" could look newer than the DEF built
    // right after it. So the first build's outputs are put ten minutes back and an edit of a
    // frame five minutes back, well apart from every time a build writes.
    void SettleOutputs() {
        const auto tenMinutesAgo = fs::file_time_type::clock::now() - std::chrono::minutes(10);
        for (const auto& e : fs::directory_iterator(mod / "out")) fs::last_write_time(e.path(), tenMinutesAgo);
    }

    // An edit of the frame: newer than the settled DEFs, older than any DEF built after it.
    void Touch(const std::string& frame) {
        fs::last_write_time(mod / frame, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    }

    // Reading the time of a missing file throws, so this also fails the test when one of the three
    // DEFs was not built.
    std::map<std::string, fs::file_time_type> Times() const {
        std::map<std::string, fs::file_time_type> times;
        for (const char* def : {"out/knight.def", "out/arrow.def", "out/tiles.def"})
            times[def] = fs::last_write_time(mod / def);
        return times;
    }

    // Counts the command lines echoed by the build tool. The blank on both sides matters: an error
    // that begins "spriteloom-cli compile: " has a colon there and is not counted.
    static int Compiles(const std::string& output) {
        int n = 0;
        for (std::size_t at = 0; (at = output.find(" compile ", at)) != std::string::npos; ++at) ++n;
        return n;
    }

    TempDir dir;
    const fs::path mod = dir / "mod";
};

TEST_F(ModBuildTools, MakeRebuildsOnlyWhatChanged) {
    if (!Have("make")) GTEST_SKIP() << "make is not installed";
    const std::string make = "make CLI=" + testing::ShellQuoted(SPRITELOOM_CLI_PATH);
    const ProgramRun first = testing::RunShell(make, mod);
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_EQ(Compiles(first.out), 3) << first.out;
    for (const char* d : {"out/knight.def.d", "out/arrow.def.d", "out/tiles.def.d"}) EXPECT_TRUE(fs::exists(mod / d));
    SettleOutputs();
    const auto built = Times();

    const ProgramRun second = testing::RunShell(make, mod);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Compiles(second.out), 0) << second.out;
    EXPECT_EQ(Times(), built);

    Touch("arrow/frames/arrow3.png");
    const ProgramRun third = testing::RunShell(make, mod);
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(Compiles(third.out), 1) << third.out;
    EXPECT_TRUE(Contains(third.out, "compile arrow/arrow.json -o out/arrow.def")) << third.out;
    auto times = Times();
    EXPECT_NE(times["out/arrow.def"], built.at("out/arrow.def"));
    times["out/arrow.def"] = built.at("out/arrow.def");
    EXPECT_EQ(times, built);

    Touch("tiles/1-sand/sand2.bmp");
    const ProgramRun fourth = testing::RunShell(make, mod);
    EXPECT_EQ(Compiles(fourth.out), 1) << fourth.out;
    EXPECT_TRUE(Contains(fourth.out, "compile tiles -o out/tiles.def")) << fourth.out;

    // A frame removed from the folder: make rebuilds the DEF instead of stopping.
    fs::remove(mod / "tiles/0-grass/grass2.bmp");
    const ProgramRun fifth = testing::RunShell(make, mod);
    EXPECT_EQ(fifth.exitCode, 0) << fifth.err;
    EXPECT_TRUE(Contains(fifth.out, "compile tiles -o out/tiles.def")) << fifth.out;
}

TEST_F(ModBuildTools, NinjaRebuildsOnlyWhatChanged) {
    if (!Have("ninja")) GTEST_SKIP() << "ninja is not installed";
    std::string rules = ReadText(mod / "build.ninja");
    const std::size_t cli = rules.find("cli = ");
    ASSERT_NE(cli, std::string::npos);
    rules.replace(cli, rules.find('\n', cli) - cli, std::string("cli = ") + SPRITELOOM_CLI_PATH);
    dir.WriteText("mod/build.ninja", rules);

    const ProgramRun first = testing::RunShell("ninja", mod);
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    SettleOutputs();
    const auto built = Times();
    const ProgramRun second = testing::RunShell("ninja", mod);
    EXPECT_TRUE(Contains(second.out, "no work to do")) << second.out;
    EXPECT_EQ(Times(), built);

    Touch("knight/frames/standing2.bmp");
    const ProgramRun third = testing::RunShell("ninja", mod);
    ASSERT_EQ(third.exitCode, 0) << third.out;
    EXPECT_TRUE(Contains(third.out, "[1/1] DEF out/knight.def")) << third.out;
    auto times = Times();
    EXPECT_NE(times["out/knight.def"], built.at("out/knight.def"));
    times["out/knight.def"] = built.at("out/knight.def");
    EXPECT_EQ(times, built);
}

}  // namespace
}  // namespace spriteloom
