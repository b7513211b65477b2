// DEFs and animation files as the game's engine reads them: the DEFs other tools write, the
// refusals of frames the engine would misdraw, and the rules of the engine's animation JSON.
// Each case gives what the engine does as the expected result; a refusal names the file and
// leaves every file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "compiler/CompileDef.h"
#include "compiler/DefContainer.h"
#include "compiler/DefReader.h"
#include "compiler/FrameSource.h"
#include "encoders/FrameRecordHead.h"
#include "imaging/BmpFile.h"
#include "model/LittleEndian.h"
#include "model/PathText.h"
#include "model/ToolError.h"
#include "model/Workspace.h"
#include "projects/AnimationJson.h"
#include "projects/DefList.h"
#include "support/BmpBuilder.h"
#include "support/DefRecords.h"
#include "support/FakePrompter.h"
#include "support/PngBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// ---- A DEF as another tool writes it ------------------------------------------------------

struct RawFrame {
    std::string name;  // at most 12 characters
    Bytes record;      // head and data
};
struct RawGroup {
    std::uint32_t id = 0;
    std::vector<RawFrame> frames;
};

void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Header, group blocks and records one after the other; the palette entry i is (i, 255 - i, i / 2).
Bytes WriteDef(std::uint32_t width, std::uint32_t height, const std::vector<RawGroup>& groups) {
    Bytes out;
    Put32(out, 0x42);
    Put32(out, width);
    Put32(out, height);
    Put32(out, static_cast<std::uint32_t>(groups.size()));
    for (int i = 0; i < 256; ++i) out.insert(out.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i / 2)});
    std::size_t at = out.size();
    for (const RawGroup& g : groups) at += compiler::GroupBlockHeadSize + 17 * g.frames.size();
    for (const RawGroup& g : groups) {
        Put32(out, g.id);
        Put32(out, static_cast<std::uint32_t>(g.frames.size()));
        Put32(out, 0);
        Put32(out, 0);
        for (const RawFrame& f : g.frames) {
            std::string name = f.name;
            name.resize(13, '\0');
            out.insert(out.end(), name.begin(), name.end());
        }
        for (const RawFrame& f : g.frames) {
            Put32(out, static_cast<std::uint32_t>(at));
            at += f.record.size();
        }
    }
    for (const RawGroup& g : groups)
        for (const RawFrame& f : g.frames) out.insert(out.end(), f.record.begin(), f.record.end());
    return out;
}

// A type-1 record of a picture as raw rows (one raw segment per run of up to 255 pixels).
Bytes Type1Record(const imaging::IndexedImage& picture, std::uint32_t fullW, std::uint32_t fullH) {
    Bytes table, rows;
    const std::size_t tableSize = 4 * static_cast<std::size_t>(picture.height);
    for (int y = 0; y < picture.height; ++y) {
        Put32(table, static_cast<std::uint32_t>(tableSize + rows.size()));
        for (int x = 0; x < picture.width;) {
            const int n = std::min(255, picture.width - x);
            rows.push_back(255);
            rows.push_back(static_cast<std::uint8_t>(n - 1));
            for (int k = 0; k < n; ++k) rows.push_back(picture.at(x + k, y));
            x += n;
        }
    }
    table.insert(table.end(), rows.begin(), rows.end());
    return FrameRecord(RecordHead(1, fullW, fullH, static_cast<std::uint32_t>(picture.width),
                                  static_cast<std::uint32_t>(picture.height)),
                       table);
}

// The picture extract wrote for a frame.
imaging::IndexedImage Extracted(const fs::path& file) { return imaging::DecodeBmp(ReadBytes(file), file.string()); }

// What the engine draws: the stored area at its margins on a canvas of index 0.
imaging::IndexedImage OnCanvas(int w, int h, int left, int top, const imaging::IndexedImage& stored) {
    imaging::IndexedImage canvas = MakeImage(w, h);
    for (int y = 0; y < stored.height; ++y)
        for (int x = 0; x < stored.width; ++x) canvas.at(left + x, top + y) = stored.at(x, y);
    return canvas;
}

TEST(EngineRules, DefsOfOtherToolsAreReadAndExtractedAsTheEngineDrawsThem) {
    // 1: a type-0 record of 10 x 10 at 5, 6 on a 32 x 32 tile.
    const imaging::IndexedImage area = RandomImage(10, 10, 3);
    const Bytes type0 = FrameRecord(RecordHead(0, 32, 32, 10, 10, 5, 6), area.pixels);
    // 2: a type-2 record stored 21 x 21, rows of 21 pixels from the first offset, one raw
    //    segment each.
    const imaging::IndexedImage river = RandomImage(21, 21, 4);
    Bytes type2Data = {2, 0};
    for (int y = 0; y < 21; ++y) {
        type2Data.push_back(0xE0 + 20);
        for (int x = 0; x < 21; ++x) type2Data.push_back(river.at(x, y));
    }
    const Bytes type2 = FrameRecord(RecordHead(2, 21, 21, 21, 21, 0, 0), type2Data);
    // 3: a wholly transparent later type-1 frame stored 0 x 0 at 0, 0 (full size 8 x 8).
    const imaging::IndexedImage figure = RandomImage(8, 8, 5);
    const Bytes empty = FrameRecord(RecordHead(1, 8, 8, 0, 0, 0, 0), {});

    struct Case {
        const char* what;
        Bytes def;
        std::vector<std::pair<std::string, imaging::IndexedImage>> pictures;  // file in OUTDIR, picture
    };
    const Case cases[] = {
        {"1: type 0 of 10 x 10", WriteDef(32, 32, {{0, {{"tile0001.pcx", type0}}}}),
         {{"tile0001.bmp", OnCanvas(32, 32, 5, 6, area)}}},
        {"2: type 2 of 21 x 21", WriteDef(21, 21, {{0, {{"rivr0001.pcx", type2}}}}), {{"rivr0001.bmp", river}}},
        {"3: type 1 stored 0 x 0", WriteDef(8, 8, {{0, {{"walk0001.pcx", Type1Record(figure, 8, 8)}, {"walk0002.pcx", empty}}}}),
         {{"walk0001.bmp", figure}, {"walk0002.bmp", MakeImage(8, 8)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path def = dir.Write("other.def", c.def);
        ProgramRun run = RunCli({"info", def.string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        run = RunCli({"extract", def.string(), (dir / "out").string(), "--quiet"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const auto& [file, picture] : c.pictures) {
            const imaging::IndexedImage got = Extracted(dir / "out" / file);
            EXPECT_EQ(got.width, picture.width) << file;
            EXPECT_EQ(got.height, picture.height) << file;
            EXPECT_EQ(got.pixels, picture.pixels) << file;
        }
    }
}

// ---- Compiles refused only where the engine misdraws ---------------------------------------

// A picture of w x h, transparent but for index 9 + (y % 5) at column 0 of rows [from, to).
imaging::IndexedImage Column0(int w, int h, int from, int to) {
    imaging::IndexedImage image = MakeImage(w, h);
    for (int y = from; y < to; ++y) image.at(0, y) = static_cast<std::uint8_t>(9 + y % 5);
    return image;
}

TEST(EngineRules, AType1FrameIsRefusedOnlyWhereTheEngineMisdrawsIt) {
    struct Case {
        const char* what;
        imaging::IndexedImage first, second;
        std::vector<std::string> flags;
        std::uint32_t canvas;  // the DEF's width and height when it compiles
        std::string refusal;   // a part of the refusal; "" when it compiles
    };
    imaging::IndexedImage pastCanvas = MakeImage(64, 64);
    pastCanvas.at(45, 10) = 20;
    const Case cases[] = {
        {"40 x 40, then 64 x 64 with pixels in column 0 alone", CreatureLikeImage(40, 40), Column0(64, 64, 5, 30), {},
         40, ""},
        // The frames are cropped to 64 x 64; their records carry the first frame's size.
        {"fixed 64 x 64, frames of 1 x 1", Column0(1, 1, 0, 1), Column0(1, 1, 0, 1), {"--fixed-size", "64x64"}, 64, ""},
        {"fixed 64 x 64, frames of 1 x 10", Column0(1, 10, 0, 10), Column0(1, 10, 2, 9), {"--fixed-size", "64x64"},
         64, ""},
        {"fixed 64 x 64, a first frame of 1 x 1, then 64 x 64 in column 0", Column0(1, 1, 0, 1), Column0(64, 64, 5, 30),
         {"--fixed-size", "64x64"}, 0, "is wider and taller than the frame size its record carries, 1 x 1"},
        {"an opaque pixel beyond the canvas", CreatureLikeImage(40, 40), pastCanvas, {}, 0,
         "has opaque pixels beyond the DEF's frame size 40 x 40"},
        {"wider and taller than the record's frame size", CreatureLikeImage(8, 8), RandomImage(16, 16, 2, 200), {}, 0,
         "is wider and taller than the frame size its record carries, 8 x 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("frames/a1.bmp", BmpBytes(c.first));
        const fs::path second = dir.Write("frames/a2.bmp", BmpBytes(c.second));
        std::vector<std::string> args = {"compile", (dir / "frames").string(), "-o", (dir / "a.def").string(), "--quiet"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        if (!c.refusal.empty()) {
            const auto before = dir.Snapshot();
            const ProgramRun run = RunCli(args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
            // The picture's path as the program joins it, with the system's separators.
            EXPECT_NE(run.err.find(fs::path(second).make_preferred().string()), std::string::npos) << run.err;
            EXPECT_EQ(dir.Snapshot(), before);
            continue;
        }
        const ProgramRun run = RunCli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        compiler::DefReader reader(dir / "a.def");
        EXPECT_EQ(reader.def().width, c.canvas);
        EXPECT_EQ(reader.def().height, c.canvas);
        // The engine draws the second frame's picture on the DEF's canvas.
        const compiler::DefFrame& frame = reader.def().groups[0].frames[1];
        const encoders::FrameRecordHead& head = frame.head;
        EXPECT_FALSE(head.width > head.fullWidth && head.height > head.fullHeight);
        imaging::IndexedImage expected = MakeImage(static_cast<int>(c.canvas), static_cast<int>(c.canvas));
        for (int y = 0; y < expected.height && y < c.second.height; ++y)
            for (int x = 0; x < expected.width && x < c.second.width; ++x) expected.at(x, y) = c.second.at(x, y);
        EXPECT_EQ(reader.Canvas(frame, c.canvas, c.canvas).pixels, expected.pixels);
    }
}

TEST(EngineRules, TwoGroupsOfOneIdAreRefusedInEveryFace) {
    TempDir dir;
    dir.Write("f/a.bmp", BmpBytes(CreatureLikeImage(16, 16, 1)));
    dir.Write("f/b.bmp", BmpBytes(CreatureLikeImage(16, 16, 2)));
    // The window: "Custom" with the table as it starts, all 0.
    model::Workspace ws;
    ws.Start(dir.path());
    ws.frames.Append((dir / "f/a.bmp").string());
    ws.frames.AddSeparator();
    ws.frames.Append((dir / "f/b.bmp").string());
    ws.settings.SetItemIndex(model::Combo::MonsterType, model::MonsterTypeCustom);
    ws.settings.defFile.text = (dir / "w.def").string();
    FakePrompter prompter;
    try {
        compiler::CompileDef(ws, prompter);
        ADD_FAILURE() << "the window's compile went through";
    } catch (const ToolError& e) {
        EXPECT_NE(e.text().find("Groups 1 and 2 would both have the id 0"), std::string::npos) << e.text();
        EXPECT_NE(e.text().find("\"Custom\""), std::string::npos) << e.text();
    }
    EXPECT_FALSE(fs::exists(dir / "w.def"));
    ASSERT_TRUE(projects::SaveDefList(ws, dir / "p.h3l"));

    // The command line, each kind of input.
    dir.Write("numbered/1-walk/a.bmp", BmpBytes(CreatureLikeImage(16, 16, 1)));
    dir.Write("numbered/01-stand/b.bmp", BmpBytes(CreatureLikeImage(16, 16, 2)));
    const std::pair<fs::path, std::string> inputs[] = {
        {dir / "p.h3l", "Groups 1 and 2 would both have the id 0"},
        {dir / "numbered", "both give the id 1"},
    };
    for (const auto& [input, text] : inputs) {
        const auto before = dir.Snapshot();
        const ProgramRun run = RunCli({"compile", input.string(), "-o", (dir / "c.def").string()});
        EXPECT_EQ(run.exitCode, 1) << input;
        EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(input.string()), std::string::npos) << run.err;
        EXPECT_EQ(dir.Snapshot(), before);
    }
}

// ---- The engine's animation JSON ----------------------------------------------------------

// The groups of a DEF: id, then the frames' names.
using DefGroups = std::vector<std::pair<std::uint32_t, std::vector<std::string>>>;

DefGroups GroupsOf(const fs::path& def) {
    DefGroups out;
    for (const compiler::DefGroup& g : compiler::ReadDefFile(def).groups) {
        out.push_back({g.id, {}});
        for (const compiler::DefFrame& f : g.frames) out.back().second.push_back(f.name);
    }
    return out;
}

struct JsonCase {
    const char* what;
    std::map<std::string, std::string> files;  // under the test folder: "*.png" a picture, else the text
    std::string json;                          // the animation's path
    DefGroups groups;                          // the DEF the engine would draw; empty: refused
    std::string expected;                      // a part of the refusal, or of stderr when it compiles
    DefGroups oneByCase = {};                  // where the file system holds two names of one case as one file: the DEF
};

TEST(EngineRules, AnimationFilesFollowTheEnginesRules) {
    const std::string seq = R"({"sequences": [)";
    const Bytes otherBytes = WriteDef(12, 10, {{4, {{"f0.pcx", Type1Record(RandomImage(12, 10, 7), 12, 10)}}}});
    const std::string otherDef(otherBytes.begin(), otherBytes.end());
    const JsonCase cases[] = {
        // 6
        {"the last sequence of a group wins",
         {{"a.json", seq + R"({"group": 1, "frames": ["a.png", "b.png"]}, {"group": 1, "frames": ["c.png"]}]})"}},
         "a.json", {{1, {"c.png.pcx"}}}, ""},
        // 7
        {"no \"group\" and no \"frame\" are 0",
         {{"a.json", R"({"sequences": [{"frames": ["a.png"]}], "images": [{"file": "b.png"}, {"group": 2, "file": "c.png"}]})"}},
         "a.json", {{0, {"b.png.pcx"}}, {2, {"c.png.pcx"}}}, ""},
        // 8
        {"images in any order",
         {{"a.json", R"({"images": [{"group": 1, "frame": 1, "file": "b.png"}, {"group": 1, "frame": 0, "file": "a.png"}]})"}},
         "a.json", {{1, {"a.png.pcx", "b.png.pcx"}}}, ""},
        {"a gap that remains",
         {{"a.json", R"({"images": [{"group": 1, "frame": 2, "file": "b.png"}, {"group": 1, "frame": 0, "file": "a.png"}]})"}},
         "a.json", {}, "frame 1 of group 1 is given by no sequence and no image"},
        // 9
        {"a frame from another DEF",
         {{"a.json", R"({"images": [{"frame": 0, "defFile": "o.def", "defGroup": 4, "defFrame": 0}]})"},
          {"o.def", otherDef}},
         "a.json", {{0, {"o.def.pcx"}}}, ""},
        {"\"file\" beside \"defFile\" is the picture, as the engine takes it",
         {{"a.json", R"({"images": [{"frame": 0, "file": "a.png", "defFile": "other.def", "defGroup": 1}]})"}}, "a.json",
         {{0, {"a.png.pcx"}}}, ""},
        // 10
        {"a mod's content folder: Sprites/, then Data/, then the root, without regard to case or ending",
         {{"mod/content/SPRITES/creatures/a.json",
           R"({"basepath": "frames/", "sequences": [{"group": 0, "frames": ["A.PNG", "b", "c.bmp"]}]})"},
          {"mod/content/SPRITES/frames/a.png", ""},
          {"mod/content/DATA/frames/b.png", ""},
          {"mod/content/frames/c.png", ""}},
         "mod/content/SPRITES/creatures/a.json", {{0, {"a.png.pcx", "b.png.pcx", "c.png.pcx"}}}, ""},
        {"a frame found nowhere names where it was looked for",
         {{"mod/content/Sprites/creatures/a.json", seq + R"({"frames": ["x.png"]}]})"}},
         "mod/content/Sprites/creatures/a.json", {}, fs::path("mod/content/Sprites/x.png").make_preferred().string()},
        {"beside the JSON without regard to case or ending",
         {{"a.json", seq + R"({"frames": ["A", "b.PNG"]}]})"}}, "a.json", {{0, {"a.png.pcx", "b.png.pcx"}}}, ""},
        {"names not in ASCII, as written and without their ending",
         {{"a.json", seq + "{\"frames\": [\"\xc3\xa4.png\", \"\xc3\xb6l\"]}]}"}, {"\xc3\xa4.png", ""}, {"\xc3\xb6l.png", ""}},
         "a.json", {{0, {"\xc3\xa4.png.pcx", "\xc3\xb6l.png.pcx"}}}, ""},
        {"two files the look-up cannot tell apart",
         {{"a.json", seq + R"({"frames": ["x/a"]}]})"}, {"x/a.png", ""}, {"x/A.PNG", ""}}, "a.json", {},
         "which the engine cannot tell apart (it finds files without regard to case or ending)",
         // "x/A.PNG" written first: the one file keeps that name.
         {{0, {"A.PNG.pcx"}}}},
        // 11
        {"two frames of one name but their endings",
         {{"a.json", seq + R"({"frames": ["a.png", "a.bmp"]}]})"}}, "a.json", {},
         "the frames \"a.png\" (group 0, frame 0) and \"a.bmp\" (group 0, frame 1) are one picture to the engine"},
        {"two frames of one name but its case",
         {{"a.json", seq + R"({"frames": ["a.png", "A.png"]}]})"}}, "a.json", {}, "are one picture to the engine"},
        // 12
        {"a flipped image", {{"a.json", R"({"images": [{"file": "a.png", "verticalFlip": true}]})"}}, "a.json",
         {{0, {"a.png.pcx"}}}, ""},
        {"a generated shadow is a note",
         {{"a.json", seq + R"({"frames": ["a.png"], "generateShadow": 1}]})"}}, "a.json", {{0, {"a.png.pcx"}}},
         "carries no generated shadow or outline unless --shadow is given"},
        {"margins, width and height are not read",
         {{"a.json", R"({"margins": [1, 2], "width": 9, "height": "x", "sequences": [{"frames": ["a.png"]}]})"}},
         "a.json", {{0, {"a.png.pcx"}}}, ""},
        // 13
        {"text after the JSON value",
         {{"a.json", seq + "{\"frames\": [\"a.png\"]}]}\nthis is not json"}}, "a.json", {},
         "line 2: text follows the JSON value"},
        {"two animations one after the other",
         {{"a.json", seq + "{\"frames\": [\"a.png\"]}]}\n" + seq + "{\"frames\": [\"b.png\"]}]}"}}, "a.json", {},
         "line 2: text follows the JSON value"},
        {"a key given twice",
         {{"a.json", "{\"sequences\": [{\"frames\": [\"a.png\"],\n \"group\": 1, \"group\": 2}]}"}}, "a.json", {},
         "line 2: the key \"group\" is given twice"},
        // 14
        {"a NUL in a name",
         {{"a.json", seq + R"({"frames": ["b.png\u0000../../etc/x.png"]}]})"}}, "a.json", {}, "holds a NUL character"},
        {"a NUL in basepath",
         {{"a.json", R"({"basepath": "k\u0000/", "sequences": [{"frames": ["a.png"]}]})"}}, "a.json", {},
         "\"basepath\" holds a NUL character"},
        // 15
        {"a name that is not UTF-8", {{"a.json", seq + "{\"frames\": [\"caf\xE9.png\"]}]}"}}, "a.json", {},
         "not valid UTF-8 (byte 0xE9)"},
        // 16
        {"ids that count up to 255",
         {{"a.json", seq + R"({"group": 254, "frames": ["a.png"]}, {"group": 255, "frames": ["b.png"]}]})"}}, "a.json",
         {{254, {"a.png.pcx"}}, {255, {"b.png.pcx"}}}, ""},
        {"an id past 255 after ids that count up",
         {{"a.json", seq + R"({"group": 254, "frames": ["a.png"]}, {"group": 255, "frames": ["b.png"]}, {"group": 256, "frames": ["c.png"]}]})"}},
         "a.json", {}, "the group id 256 is more than a group id may be (0 to 255)"},
        {"an id past 255 beside another",
         {{"a.json", seq + R"({"group": 3, "frames": ["a.png"]}, {"group": 256, "frames": ["b.png"]}]})"}}, "a.json", {},
         "the group id 256 is more than a group id may be (0 to 255)"},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const std::string& picture : {"a.png", "b.png", "c.png"})
            dir.Write(picture, IndexedPngBytes(CreatureLikeImage(12, 10, static_cast<std::uint32_t>(picture[0]))));
        for (const auto& [name, text] : c.files) {
            if (text.empty())
                dir.Write(name, IndexedPngBytes(CreatureLikeImage(12, 10, static_cast<std::uint32_t>(name.size()))));
            else
                dir.WriteText(name, text);
        }
        const fs::path json = dir / c.json;
        const fs::path def = dir / "out.def";
        const auto before = dir.Snapshot();
        const ProgramRun run = RunCli({"compile", json.string(), "-o", def.string(), "--quiet"});
        if (!c.oneByCase.empty() && before.size() < 3 + c.files.size()) {
            // Two files of one name but its case are one file here, which the engine finds.
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(GroupsOf(def), c.oneByCase);
            continue;
        }
        if (c.groups.empty()) {
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(json.string()), std::string::npos) << run.err;
            EXPECT_EQ(dir.Snapshot(), before) << "nothing written or changed";
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(GroupsOf(def), c.groups);
        if (!c.expected.empty()) EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        if (c.expected.empty()) EXPECT_EQ(run.err, "");
    }
}

// ---- Images of another DEF and flipped images --------------------------------------------------

// The palette WriteDef stores, in BMP order: entry i is (i, 255 - i, i / 2).
imaging::BmpPalette WriteDefPalette() {
    imaging::BmpPalette palette{};
    for (int i = 0; i < 256; ++i) {
        palette[4 * i + 2] = static_cast<std::uint8_t>(i);
        palette[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
        palette[4 * i] = static_cast<std::uint8_t>(i / 2);
    }
    return palette;
}

imaging::IndexedImage Mirrored(imaging::IndexedImage image) {
    for (int y = 0; y < image.height; ++y) std::reverse(image.row(y).begin(), image.row(y).end());
    return image;
}

imaging::IndexedImage UpsideDown(const imaging::IndexedImage& image) {
    imaging::IndexedImage out = image;
    for (int y = 0; y < image.height; ++y)
        std::copy(image.row(y).begin(), image.row(y).end(), out.row(image.height - 1 - y).begin());
    return out;
}

// Each frame of the DEF's first group on its canvas.
std::vector<imaging::IndexedImage> FirstGroupPictures(const fs::path& def) {
    const compiler::DefReader reader(def);
    std::vector<imaging::IndexedImage> out;
    for (const compiler::DefFrame& f : reader.def().groups.at(0).frames)
        out.push_back(reader.Canvas(f, f.head.fullWidth, f.head.fullHeight));
    return out;
}

TEST(EngineRules, ImagesTakeFramesOfOtherDefsAndFlipAsTheEngineDrawsThem) {
    // other.def (WriteDef's palette): group 3 holds two frames of 8 x 6, group 5 one of 4 x 4
    // drawn at 2, 1 on a full size of 8 x 6.
    const imaging::IndexedImage f0 = RandomImage(8, 6, 11), f1 = RandomImage(8, 6, 12), small = RandomImage(4, 4, 13);
    Bytes smallRecord = Type1Record(small, 8, 6);
    encoders::FrameRecordHead smallHead = encoders::ReadHead(smallRecord.data());
    smallHead.leftMargin = 2;
    smallHead.topMargin = 1;
    Bytes placed;
    encoders::AppendHead(placed, smallHead);
    placed.insert(placed.end(), smallRecord.begin() + 32, smallRecord.end());
    const Bytes other = WriteDef(8, 6, {{3, {{"f0.pcx", Type1Record(f0, 8, 6)}, {"f1.pcx", Type1Record(f1, 8, 6)}}},
                                        {5, {{"s.pcx", placed}}}});
    // Pictures in WriteDef's palette, and in the same colours at other indices: 8 to 255 turned
    // round (index k of the DEF is 263 - k there), 0 to 7 as they are.
    imaging::IndexedImage same = RandomImage(8, 6, 14);
    same.palette = WriteDefPalette();
    imaging::IndexedImage turned = same;
    for (int i = 8; i < 256; ++i)
        for (int c = 0; c < 4; ++c) turned.palette[4 * i + c] = same.palette[4 * (263 - i) + c];
    auto onTurned = [](imaging::IndexedImage image) {
        for (std::uint8_t& p : image.pixels)
            if (p >= 8) p = static_cast<std::uint8_t>(263 - p);
        return image;
    };
    const imaging::IndexedImage halfTurn = UpsideDown(Mirrored(same));

    struct Case {
        const char* what;
        std::string json;
        bool turnedFirst;  // the first picture, a.png, in the turned palette
        std::vector<imaging::IndexedImage> frames;  // group 0 of the DEF; empty: refused
        std::string expected;  // a part of the refusal, which names the file `named`
        std::string named = "a.json";
    };
    const std::string seqA = R"({"sequences": [{"frames": ["a.png"]}], "images": [)";
    const Case cases[] = {
        {"verticalFlip mirrors each row", R"({"images": [{"file": "a.png", "verticalFlip": true}]})", false,
         {Mirrored(same)}, ""},
        {"horizontalFlip turns the rows upside down", R"({"images": [{"file": "a.png", "horizontalFlip": true}]})",
         false, {UpsideDown(same)}, ""},
        {"both are a half turn", R"({"images": [{"file": "a.png", "verticalFlip": true, "horizontalFlip": true}]})",
         false, {halfTurn}, ""},
        {"a flip that is false, or no literal, flips nothing",
         R"({"images": [{"file": "a.png", "verticalFlip": false, "horizontalFlip": "yes"}]})", false, {same}, ""},
        {"a frame of another DEF", seqA + R"({"frame": 1, "defFile": "other.def", "defGroup": 3, "defFrame": 1}]})",
         false, {same, f1}, ""},
        {"defGroup and defFrame left out are 0", seqA + R"({"frame": 1, "defFile": "Other"}]})", false, {},
         "The DEF has no group 0 to take frame 0 from", "other.def"},
        {"a frame on the DEF's full size, at its margins, flipped",
         seqA + R"({"frame": 1, "defFile": "other.def", "defGroup": 5, "verticalFlip": true}]})", false,
         {same, Mirrored(OnCanvas(8, 6, 2, 1, small))}, ""},
        {"another DEF first gives its palette",
         R"({"images": [{"defFile": "OTHER.DEF", "defGroup": 3}, {"frame": 1, "file": "a.png"}]})", false, {f0, same},
         ""},
        {"another palette: the DEF's colours put onto the run's, 0 to 7 kept",
         seqA + R"({"frame": 1, "defFile": "other.def", "defGroup": 3, "defFrame": 0}]})", true,
         {same, onTurned(f0)}, ""},
        {"a DEF frame whose colours the run's palette lacks",
         R"({"sequences": [{"frames": ["b.png"]}], "images": [{"frame": 1, "defFile": "other.def", "defGroup": 3}]})",
         false, {}, "is not in the DEF's palette", "other.def"},
        {"a group the DEF lacks", seqA + R"({"frame": 1, "defFile": "other.def", "defGroup": 4}]})", false, {},
         "The DEF has no group 4 to take frame 0 from (its groups: 3, 5)", "other.def"},
        {"a frame past the group's end", seqA + R"({"frame": 1, "defFile": "other.def", "defGroup": 3, "defFrame": 2}]})",
         false, {}, "Group 3 of the DEF has 2 frames, so it has no frame 2", "other.def"},
        {"a DEF that is not there", seqA + R"({"frame": 1, "defFile": "gone.def"}]})", false, {},
         "The DEF \"gone.def\" is no file beside the animation"},
        {"a defFile that is no text", R"({"images": [{"defFile": 3}]})", false, {}, "\"defFile\" is not a text"},
        {"a defFrame that is no whole number", R"({"images": [{"defFile": "other.def", "defFrame": -1}]})", false, {},
         "\"defFrame\" is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("a.png", IndexedPngBytes(c.turnedFirst ? turned : same));
        dir.Write("b.png", IndexedPngBytes(CreatureLikeImage(8, 6, 2)));
        dir.Write("other.def", other);
        const fs::path json = dir.WriteText("a.json", c.json);
        const fs::path def = dir / "out.def";
        const auto before = dir.Snapshot();
        const ProgramRun run = RunCli({"compile", json.string(), "-o", def.string(), "--quiet"});
        if (c.frames.empty()) {
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
            EXPECT_NE(run.err.find((dir / c.named).string()), std::string::npos) << run.err;
            EXPECT_EQ(dir.Snapshot(), before) << "nothing written or changed";
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<imaging::IndexedImage> got = FirstGroupPictures(def);
        ASSERT_EQ(got.size(), c.frames.size());
        for (std::size_t f = 0; f < got.size(); ++f) EXPECT_EQ(got[f].pixels, c.frames[f].pixels) << "frame " << f;
    }
}

// A frame of another DEF is a prerequisite of the DEF in its make rule, and the DEF may not
// replace it; a DefList cannot hold such a frame, nor a flipped one, and is not written.
TEST(EngineRules, AFrameOfAnotherDefIsAnInputEverywhere) {
    TempDir dir;
    const imaging::IndexedImage f0 = RandomImage(8, 6, 21);
    dir.Write("other.def", WriteDef(8, 6, {{0, {{"f0.pcx", Type1Record(f0, 8, 6)}}}}));
    const fs::path json = dir.WriteText("a.json", R"({"images": [{"defFile": "other.def"}, {"frame": 1, "defFile": "other.def", "horizontalFlip": true}]})");

    ProgramRun run = RunCli({"compile", json.string(), "-o", (dir / "out.def").string(), "--deps", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string rule = ReadText(dir / "out.def.d");
    // A rule names it with '/' on every system, a drive's colon escaped ("C\:/...").
    std::string named = (dir / "other.def").generic_string();
    if (const std::size_t colon = named.find(':'); colon != std::string::npos) named.insert(colon, "\\");
    EXPECT_NE(rule.find(named), std::string::npos) << rule;
    EXPECT_EQ(FirstGroupPictures(dir / "out.def").at(1).pixels, UpsideDown(f0).pixels);

    const auto before = dir.Snapshot();
    run = RunCli({"compile", json.string(), "-o", (dir / "other.def").string(), "--quiet"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("would replace frame 1"), std::string::npos) << run.err;
    EXPECT_EQ(dir.Snapshot(), before);

    // Frames of more DEFs than a thread keeps open, taken in turn, twice.
    std::vector<imaging::IndexedImage> pictures;
    for (std::uint32_t k = 0; k < compiler::DefReaders::kMaxOpen + 2; ++k) {
        pictures.push_back(RandomImage(5, 4, 40 + k));
        dir.Write("d" + std::to_string(k) + ".def", WriteDef(5, 4, {{7, {{"f.pcx", Type1Record(pictures.back(), 5, 4)}}}}));
    }
    compiler::DefReaders readers;
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < pictures.size(); ++k) {
            const model::FrameSource source{model::DefFrameRef{7, 0}};
            const imaging::FramePicture got =
                compiler::ReadSourcePicture({dir / ("d" + std::to_string(k) + ".def"), source}, &readers);
            EXPECT_EQ(got.indexed.pixels, pictures[k].pixels) << "DEF " << k << ", round " << round;
        }

    model::Workspace ws;
    projects::LoadAnimationJson(ws, json);
    ASSERT_EQ(ws.frames.at(0).source.defFrame, (model::DefFrameRef{0, 0}));
    try {
        projects::DefListText(ws);
        ADD_FAILURE() << "a DefList of a DEF's frame was written";
    } catch (const ToolError& e) {
        EXPECT_NE(e.text().find("A DefList cannot hold frame 1 (other.def, group 0, frame 0)"), std::string::npos)
            << e.text();
    }
}

// extract --anim-json names no two pictures alike to the engine: frames named "wa.bmp" and
// "wa.png" would be the files wa.bmp and wa.png, one picture to it.
TEST(EngineRules, ExtractedAnimationsNameEveryPictureApart) {
    TempDir dir;
    const Bytes record = Type1Record(CreatureLikeImage(8, 8), 8, 8);
    const Bytes other = Type1Record(CreatureLikeImage(8, 8, 7), 8, 8);
    const fs::path def =
        dir.Write("wa.def", WriteDef(8, 8, {{0, {{"wa.bmp.pcx", record}, {"wa.png.pcx", other}, {"wA.png.pcx", record}}}}));
    const ProgramRun run = RunCli({"extract", def.string(), (dir / "out").string(), "--anim-json", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, std::string> keys;  // the engine's key -> file
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir / "out" / "wa")) {
        if (!e.is_regular_file()) continue;
        const std::string file = e.path().lexically_relative(dir / "out").generic_string();
        const auto [at, fresh] = keys.emplace(projects::EnginePictureKey(file), file);
        EXPECT_TRUE(fresh) << at->second << " and " << file;
    }
    EXPECT_EQ(keys.size(), 3u);
    // The JSON compiles back.
    const ProgramRun again = RunCli({"compile", (dir / "out" / "wa.json").string(), "-o", (dir / "again.def").string(), "--quiet"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

// An animation file larger than 64 MiB is refused from its size, one of more than 1,000,000
// frames while it is read, one of many groups at the first id past 255.
TEST(EngineRules, AnimationFilesAreBoundedAsTheyAreRead) {
    TempDir dir;
    dir.Write("a.png", IndexedPngBytes(CreatureLikeImage(12, 10)));
    const fs::path huge = dir.WriteText("huge.json", "{}");
    fs::resize_file(huge, (std::uintmax_t{8} << 30));  // sparse: 8 GiB of zeros
    std::string frames = R"({"sequences": [{"frames": [)";
    for (int i = 0; i <= 1'000'000; ++i) frames += "\"a.png\",";
    frames += "]}]}";
    dir.WriteText("frames.json", frames);
    std::string groups = R"({"sequences": [)";
    for (int g = 0; g < 800'000; ++g) groups += "{\"group\": " + std::to_string(g) + ", \"frames\": [\"a.png\"]},";
    groups += "]}";
    dir.WriteText("groups.json", groups);
    const std::pair<std::string, std::string> cases[] = {
        {"huge.json", "larger than 64 MiB, more than an animation file may be"},
        {"frames.json", "the animation holds more than 1000000 frames"},
        {"groups.json", "sequence 257: the group id 256 is more than a group id may be"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // The command line, which tells the kind of JSON first, and the load itself.
        const ProgramRun run = RunCli({"compile", (dir / name).string(), "-o", (dir / "x.def").string(), "--quiet"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir / "x.def"));
        model::Workspace ws;
        ws.Start(dir.path());
        try {
            projects::LoadAnimationJson(ws, dir / name);
            ADD_FAILURE() << "loaded";
        } catch (const ToolError& e) {
            EXPECT_NE(e.text().find(text), std::string::npos) << e.text();
            EXPECT_EQ(e.detail(), (dir / name).string());
        }
    }
}

// Group ids past 255 are refused by one rule in every input.
TEST(EngineRules, GroupIdsPast255AreRefusedInEveryInput) {
    TempDir dir;
    for (int g = 0; g < 300; ++g) dir.Write("many/g" + std::to_string(g) + "/a.bmp", BmpBytes(CreatureLikeImage(8, 8)));
    dir.Write("numbered/256-x/a.bmp", BmpBytes(CreatureLikeImage(8, 8)));
    model::Workspace ws;
    ws.Start(dir.path());
    for (int g = 0; g < 300; ++g) {
        ws.frames.Append((dir / ("many/g" + std::to_string(g) + "/a.bmp")).string());
        ws.frames.AddSeparator();
    }
    ASSERT_TRUE(projects::SaveDefList(ws, dir / "many.h3l"));
    const std::pair<std::string, std::string> cases[] = {
        {"many", "Group 257 of the folder (group folders counted from 0) would have the id 256"},
        {"numbered", "is more than a group id may be (0 to 255)"},
        {"many.h3l", "Group 256 would have the id 256"},
    };
    for (const auto& [input, text] : cases) {
        SCOPED_TRACE(input);
        const auto before = dir.Snapshot();
        const ProgramRun run = RunCli({"compile", (dir / input).string(), "-o", (dir / "x.def").string(), "--quiet"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        EXPECT_NE(run.err.find((dir / input).string()), std::string::npos) << run.err;
        EXPECT_EQ(dir.Snapshot(), before);
    }
}

// JSON that the tool writes is UTF-8 whatever bytes a name holds.
// ---- Compact runs ----------------------------------------------------------------------------

// A figure of flat colours on a transparent ground, shaded at its rim: long stretches of one
// index of 8 and up, which the tool's own coding stores raw.
imaging::IndexedImage FlatFigure(int w, int h, std::uint8_t colour) {
    imaging::IndexedImage image = CreatureLikeImage(w, h, colour);
    for (int y = h / 4; y < h - h / 4; ++y)
        for (int x = w / 5; x < w - w / 5; ++x) image.at(x, y) = static_cast<std::uint8_t>(colour + (x > w / 2 ? 1 : 0));
    return image;
}

// Each frame of every group on its canvas.
std::vector<imaging::IndexedImage> AllPictures(const fs::path& def) {
    const compiler::DefReader reader(def);
    std::vector<imaging::IndexedImage> out;
    for (const compiler::DefGroup& g : reader.def().groups)
        for (const compiler::DefFrame& f : g.frames) out.push_back(reader.Canvas(f, f.head.fullWidth, f.head.fullHeight));
    return out;
}

// --runs any codes type-1 runs of any index where shorter: the DEF is smaller and draws as the
// default one does; extract finds it so coded and its project compiles it back byte for byte,
// keeping the setting on the DEF name's line, which a load otherwise passes over.
TEST(EngineRules, CompactRunsDrawAsTheirInputsAndProjectsKeepThem) {
    TempDir dir;
    std::string list = "0\r\n7\r\nx.def\r\nFALSE\r\nFALSE\r\nFALSE\r\n0\r\n0\r\n\r\n0\r\nFALSE\r\nFALSE\r\nFALSE\r\n0\r\n0\r\n";
    for (int f = 0; f < 4; ++f) {
        const std::string name = "f" + std::to_string(f) + ".bmp";
        dir.Write(name, BmpBytes(FlatFigure(60, 40, static_cast<std::uint8_t>(20 + 10 * f))));
        list += name + (f == 1 || f == 3 ? "  " + std::to_string(f / 2) + "+" : "") + "\r\n";
    }
    const fs::path project = dir.WriteText("p.h3l", list);
    ProgramRun run = RunCli({"compile", project.string(), "-o", (dir / "tool.def").string(), "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = RunCli({"compile", project.string(), "-o", (dir / "any.def").string(), "--quiet", "--runs", "any"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_LT(fs::file_size(dir / "any.def"), fs::file_size(dir / "tool.def") * 3 / 4);
    EXPECT_EQ(AllPictures(dir / "any.def"), AllPictures(dir / "tool.def"));
    run = RunCli({"compile", project.string(), "-o", (dir / "again.def").string(), "--quiet", "--runs", "tool"});
    EXPECT_EQ(ReadBytes(dir / "again.def"), ReadBytes(dir / "tool.def"));
    run = RunCli({"compile", project.string(), "-o", (dir / "no.def").string(), "--runs", "some"});
    EXPECT_EQ(run.exitCode, 2) << "a value --runs does not take";
    EXPECT_NE(run.err.find("--runs takes any or tool"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "no.def"));

    struct Case {
        const char* def;
        bool anyRuns;
    } cases[] = {{"any.def", true}, {"tool.def", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.def);
        const fs::path out = dir / (std::string("x-") + c.def);
        run = RunCli({"extract", (dir / c.def).string(), out.string(), "--quiet"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("does not rebuild"), std::string::npos) << run.err;
        const fs::path extracted = out / (fs::path(c.def).stem().string() + ".H3L");
        const std::string text = ReadText(extracted);
        const std::string line3 = text.substr(0, text.find("\r\n", text.find("\r\n", text.find("\r\n") + 2) + 2));
        EXPECT_EQ(line3.ends_with(projects::kAnyRunsMark), c.anyRuns) << line3;
        run = RunCli({"compile", extracted.string(), "-o", (dir / "back.def").string(), "--quiet"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadBytes(dir / "back.def"), ReadBytes(dir / c.def));
        model::Workspace ws;
        FakePrompter prompter;
        projects::LoadDefList(ws, prompter, projects::DefListChoice{extracted}, {});
        EXPECT_EQ(ws.settings.anyRuns, c.anyRuns);
        EXPECT_EQ(projects::DefListText(ws).find(projects::kAnyRunsMark) != std::string::npos, c.anyRuns);
    }
}

TEST(EngineRules, JsonWrittenIsValidUtf8) {
    TempDir dir;
    const std::string latin = "caf\xE9";
    dir.Write(latin + "/a.bmp", BmpBytes(CreatureLikeImage(8, 8)));
    dir.Write("b/a.bmp", BmpBytes(CreatureLikeImage(8, 8)));
    // A report of one input that compiles and one that fails, both named by bytes that are not
    // UTF-8.
    const ProgramRun run = RunCli({"compile", (dir / latin).string(), (dir / (latin + "x")).string(), "--json",
                                   "--out-dir", (dir / "out").string()});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_TRUE(projects::IsUtf8(run.out)) << run.out;
    // Where a name is its bytes (Linux), bytes that are not UTF-8 show as U+FFFD, the bytes
    // beside it in hex. Where a name is UTF-16 (Windows), such text was read in the ANSI code page
    // and the name is UTF-8 text like any other, the DEF named after it.
    const bool namesAreBytes = PathText(PathFromText(latin)) == latin;
    const std::string shown = namesAreBytes ? "caf\xEF\xBF\xBD" : PathText(PathFromText(latin));
    auto inJson = [](const fs::path& path) {
        std::string text;
        for (char c : PathText(path)) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return "\"" + text + "\"";
    };
    EXPECT_NE(run.out.find("\"input\" : " + inJson(dir / shown)), std::string::npos) << run.out;
    if (namesAreBytes) {
        EXPECT_NE(run.out.find("\"inputBytes\" : \""), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("636166e9\""), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("636166e978\""), std::string::npos) << run.out;
    } else {
        EXPECT_EQ(run.out.find("\"inputBytes\""), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\"output\" : " + inJson(dir / "out" / PathFromText(shown + ".def"))), std::string::npos)
            << run.out;
        EXPECT_TRUE(fs::is_regular_file(dir / "out" / PathFromText(shown + ".def")));
    }

    // extract --anim-json of a DEF whose names are not UTF-8 refuses and points to the project.
    const fs::path def = dir.Write("names.def", WriteDef(8, 8, {{0, {{"w\xE9lk0001.pcx", Type1Record(CreatureLikeImage(8, 8), 8, 8)}}}}));
    const auto before = dir.Snapshot();
    const ProgramRun extract = RunCli({"extract", def.string(), (dir / "x").string(), "--anim-json"});
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_NE(extract.err.find("not UTF-8 text (0xE9)"), std::string::npos) << extract.err;
    EXPECT_NE(extract.err.find("extract without --anim-json"), std::string::npos) << extract.err;
    EXPECT_NE(extract.err.find(def.string()), std::string::npos) << extract.err;
    EXPECT_EQ(dir.Snapshot(), before);

    // info --json of a DEF at such a path.
    const fs::path named = dir.Write(latin + ".def", ReadBytes(def));
    const ProgramRun info = RunCli({"info", named.string(), "--json"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(projects::IsUtf8(info.out)) << info.out;
    EXPECT_NE(info.out.find("\"file\": " + inJson(dir / (shown + ".def"))), std::string::npos) << info.out;
    if (namesAreBytes) {
        EXPECT_NE(info.out.find("636166e92e646566\""), std::string::npos) << info.out;
    }
}

}  // namespace
}  // namespace spriteloom::testing
