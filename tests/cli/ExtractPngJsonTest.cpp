// extract --png and --anim-json: the pictures as indexed PNG, the project as a DefList or the
// game engine's animation JSON, and the rebuild they give; a hand-written JSON compiles.
#include <gtest/gtest.h>

#include "InfoExtractCli.h"
#include "compiler/DefReader.h"
#include "imaging/FrameFile.h"
#include "imaging/PngFile.h"
#include "projects/AnimationJson.h"
#include "support/BmpBuilder.h"
#include "support/PngBuilder.h"

namespace spriteloom::testing {
namespace {

namespace fs = std::filesystem;
using model::Combo;

// Numbering starts at 10, so "walk" with a count of 2 gives walk10.bmp and walk11.bmp, the names
// the test later looks for as .png. Each picture takes the next seed, so callers space their seeds
// (1 and 9 here) to keep two groups from sharing a picture.
std::vector<SourceFrame> Frames(const std::string& stem, int count, int w, int h, std::uint32_t seed) {
    std::vector<SourceFrame> out;
    for (int i = 0; i < count; ++i) out.push_back({stem + std::to_string(10 + i) + ".bmp", CreatureLikeImage(w, h, seed + i)});
    return out;
}

struct Case {
    // Row of the Encoding box, not the encoding type: row 3 is type 0, and rows 0, 1 and 2 are
    // types 1, 2 and 3. FrameEncodingTypeOf turns the row into the type.
    int typeItem;
    int size;  // frames are size x size
    int monsterType;
};

// Compiles one DEF per case, takes it apart in both forms and compiles each project again. Both
// results are compared with the bytes of the first DEF, so a lost setting, group id or palette
// entry would show up.
TEST(ExtractPngJson, BothFormsRebuildTheDefForEveryEncoding) {
    // Type 0 takes only 32 x 32 frames, hence the size of the first case.
    const Case cases[] = {{3, 32, -1}, {0, 60, -1}, {0, 60, model::MonsterTypeCustom}, {1, 64, -1}, {2, 64, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("Type item " + std::to_string(c.typeItem) + ", monster type " + std::to_string(c.monsterType));
        TempDir dir;
        const auto compiled = CompileFrames(dir / "src", {Frames("stand", 3, c.size, c.size, 1), Frames("walk", 2, c.size, c.size, 9)},
                                            "knight.def", [&](model::Workspace& ws) {
                                                ws.settings.UserPick(Combo::Encoding, c.typeItem);
                                                ws.settings.SetItemIndex(Combo::MonsterType, c.monsterType);
                                                // Ids 4 and 2 neither ascend nor count from 0, so
                                                // they differ from the groups' positions.
                                                ws.groupIds[0] = 4, ws.groupIds[1] = 2;
                                            });
        ASSERT_TRUE(compiled.written);
        const std::vector<std::uint8_t> original = ReadBytes(compiled.path);

        // --png: a DefList naming PNG pictures.
        ProgramRun run = RunCli({"extract", compiled.path.string(), (dir / "png").string(), "--png"}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("pictures: 5 PNG files"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("rebuilds knight.def byte for byte."), std::string::npos) << run.out << run.err;
        const imaging::FramePicture picture = imaging::DecodePng(ReadBytes(dir / "png" / "stand10.png"), "stand10.png");
        // The indexed half of the picture is read next, so the test stops if the PNG came back as
        // true colour.
        ASSERT_FALSE(picture.trueColour);
        EXPECT_EQ(picture.indexed.palette, imaging::ReadBmpFrame(dir / "src" / "stand10.bmp").palette);
        EXPECT_NE(ReadText(dir / "png" / "knight.H3L").find("stand10.png\r\n"), std::string::npos);
        run = RunCli({"compile", (dir / "png" / "knight.H3L").string(), "-o", (dir / "png.def").string(), "--quiet"},
                     dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(ReadBytes(dir / "png.def") == original);

        // --anim-json: NAME.json, the pictures under NAME/, and the command that rebuilds the DEF.
        run = RunCli({"extract", compiled.path.string(), (dir / "json").string(), "--anim-json"}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("rebuilds knight.def byte for byte."), std::string::npos) << run.out << run.err;
        EXPECT_TRUE(fs::exists(dir / "json" / "knight" / "walk11.png"));
        const projects::Animation animation =
            projects::ParseAnimationJson(ReadText(dir / "json" / "knight.json"), "knight.json");
        EXPECT_EQ(animation.basepath, "knight/");
        ASSERT_EQ(animation.groups.size(), 2u);
        // The frames are bare file names because basepath holds the folder: walk10.png is
        // knight/walk10.png beside the JSON.
        EXPECT_EQ(animation.groups[1].frames, (std::vector<std::string>{"walk10.png", "walk11.png"}));
        const std::string prefix = "  rebuild:  spriteloom-cli compile ";
        const std::size_t at = run.out.find(prefix);
        ASSERT_NE(at, std::string::npos) << run.out;
        // Takes the rest of the line after the prefix: the length is the newline's position less
        // the start, at + prefix.size(). The assertion above keeps npos out of this sum.
        const std::string command = run.out.substr(at + prefix.size(), run.out.find('\n', at) - at - prefix.size());
        char defType[8];
        // Quoted for the system's shell: cmd.exe gives '$' no meaning, a POSIX shell does.
#ifdef _WIN32
        std::snprintf(defType, sizeof defType, "$%02X", compiled.defType);
#else
        std::snprintf(defType, sizeof defType, "'$%02X'", compiled.defType);
#endif
        const std::string encoding = std::to_string(model::FrameEncodingTypeOf(c.typeItem));
        EXPECT_EQ(command, (dir / "json" / "knight.json").string() + " -o " + (dir / "json" / "knight.def").string() +
                               " --def-type " + defType + " --encoding " + encoding);
        // The argument list carries the bare value, so the shell's quotes are cut off: in '$47'
        // the three characters from index 1 are $47, while the Windows form starts at index 0.
        run = RunCli({"compile", (dir / "json" / "knight.json").string(), "-o", (dir / "json.def").string(),
                      "--def-type", std::string(defType).substr(defType[0] == '\'' ? 1 : 0, 3), "--encoding", encoding, "--quiet"},
                     dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(ReadBytes(dir / "json.def") == original);
    }
}

// The JSON has comments and trailing commas, which strict JSON forbids. "images" is applied over
// "sequences": its entry for group 1, frame 1 replaces walk1.png, and its entry for group 5 adds a
// group no sequence lists. So group 1 holds walk0.png and idle.bmp, and group 5 holds idle.bmp.
TEST(ExtractPngJson, HandWrittenJsonCompilesAsTheEngineReadsIt) {
    TempDir dir;
    const imaging::IndexedImage a = CreatureLikeImage(64, 30, 1), b = CreatureLikeImage(64, 30, 2);
    dir.Write("mod/art/walk0.png", IndexedPngBytes(a));
    dir.Write("mod/art/walk1.png", IndexedPngBytes(b));
    dir.Write("mod/art/idle.bmp", BmpBytes(b));
    dir.WriteText("mod/hero.json", R"(/* a hero */ {
        "basepath": "art/",
        // two groups, the second not counted from the first
        "sequences": [{"group": 1, "frames": ["walk0.png", "walk1.png",],},],
        "images": [{"group": 5, "frame": 0, "file": "idle.bmp"}, {"group": 1, "frame": 1, "file": "idle.bmp"},],
    })");
    ProgramRun run = RunCli({"compile", (dir / "mod" / "hero.json").string()}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("wrote " + (dir / "mod" / "hero.def").string()), std::string::npos) << run.out;
    // The summary counts groups from 1 but also gives the ids of the JSON, so the second group has
    // id 5.
    EXPECT_NE(run.out.find("DEF type $47, frame size 64 x 30, 2 groups\n  group 1: id 1, 2 frames\n  group 2: id 5, 1 frame\n"),
              std::string::npos)
        << run.out;
    const compiler::DefFile def = compiler::ReadDefFile(dir / "mod" / "hero.def");
    ASSERT_EQ(def.groups.size(), 2u);
    ASSERT_EQ(def.groups[0].frames.size(), 2u);
    // This frame was walk1.png in the sequence, so the name shows that the "images" entry won.
    EXPECT_EQ(def.groups[0].frames[1].name, "idle.bmp.pcx");
    EXPECT_EQ(def.groups[0].frames[0].head.encodingType, 1u);

    // The options themselves are well formed, so the 64 x 30 pictures fail in the compile with
    // exit code 1, not as a usage error with 2.
    run = RunCli({"compile", (dir / "mod" / "hero.json").string(), "-o", (dir / "t0.def").string(), "--def-type",
                  "0x44", "--encoding", "0"},
                 dir.path());
    EXPECT_EQ(run.exitCode, 1) << "type 0 needs 32 x 32 frames" << run.out;
    run = RunCli({"compile", (dir / "mod" / "hero.json").string(), "-o", (dir / "t3.def").string(), "--def-type", "$43",
                  "--encoding", "3"},
                 dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("DEF type $43"), std::string::npos) << run.out;
    EXPECT_EQ(compiler::ReadDefFile(dir / "t3.def").groups[0].frames[0].head.encodingType, 3u);

    // These are refused as usage errors, hence exit code 2, although the same JSON compiles with a
    // valid type.
    for (const char* bad : {"50", "$3F", "0x4", "4A", "hello"}) {
        run = RunCli({"compile", (dir / "mod" / "hero.json").string(), "--def-type", bad}, dir.path());
        EXPECT_EQ(run.exitCode, 2) << bad;
    }
    dir.WriteText("mod/broken.json", "{\"sequences\": [{\"group\": 0, \"frames\": [\"walk0.png\"]}");
    run = RunCli({"compile", (dir / "mod" / "broken.json").string()}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Not a JSON file: line 1"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find((dir / "mod" / "broken.json").string()), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "mod" / "broken.def"));
}

}  // namespace
}  // namespace spriteloom::testing
