// Layered animation files (.aseprite) as an input: files written by the test's own writer of
// the documented format, loaded, compiled and decoded back to the pictures and groups expected.
#include <gtest/gtest.h>

#include <map>

#include "compiler/CompileDef.h"
#include "compiler/DefReader.h"
#include "imaging/FrameFile.h"
#include "imaging/FrameReference.h"
#include "model/ToolError.h"
#include "projects/TaggedInput.h"
#include "support/AsepriteWriter.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"
#include "support/ZlibPack.h"

namespace spriteloom::projects {
namespace {

using testing::AseCel;
using testing::AseDocument;
using testing::AseLayer;
using testing::AseTag;
using testing::TempDir;
using Rgb = std::array<std::uint8_t, 3>;

// The colours the pictures are drawn with, by letter; '.' is transparent.
const std::map<char, Rgb> kColours = {
    {'r', {200, 0, 0}}, {'g', {0, 200, 0}}, {'b', {0, 0, 200}}, {'w', {250, 250, 250}},
    {'k', {10, 10, 10}}, {'y', {220, 220, 0}}, {'p', {225, 125, 125}},  // p: r at 128 over w
};
// An indexed file's palette: entry i is the i-th of these letters (x: a colour none draws).
const std::string kPaletteLetters = "xrgbwkyp";

std::vector<std::array<std::uint8_t, 4>> Palette() {
    std::vector<std::array<std::uint8_t, 4>> palette;
    for (char c : kPaletteLetters) {
        const Rgb rgb = c == 'x' ? Rgb{1, 2, 3} : kColours.at(c);
        palette.push_back({rgb[0], rgb[1], rgb[2], 255});
    }
    return palette;
}

// A cel drawn from rows of letters ("rg.|.b.."), in the file's depth.
AseCel Cel(std::uint16_t layer, int x, int y, const std::string& rows, std::uint16_t depth,
           std::uint8_t transparentIndex = 0, std::uint16_t type = 2) {
    AseCel cel;
    cel.layer = layer;
    cel.x = static_cast<std::int16_t>(x);
    cel.y = static_cast<std::int16_t>(y);
    cel.type = type;
    std::vector<std::string> lines;
    std::string line;
    for (char c : rows + "|") {
        if (c == '|') lines.push_back(line), line.clear();
        else line += c;
    }
    cel.height = static_cast<std::uint16_t>(lines.size());
    cel.width = static_cast<std::uint16_t>(lines[0].size());
    for (const std::string& l : lines)
        for (char c : l) {
            if (depth == 8) {
                cel.pixels.push_back(c == '.' ? transparentIndex : static_cast<std::uint8_t>(kPaletteLetters.find(c)));
            } else if (depth == 16) {
                cel.pixels.push_back(c == '.' ? 0 : kColours.at(c)[0]);
                cel.pixels.push_back(c == '.' ? 0 : 255);
            } else {
                const Rgb rgb = c == '.' ? Rgb{0, 0, 0} : kColours.at(c);
                cel.pixels.insert(cel.pixels.end(), {rgb[0], rgb[1], rgb[2], static_cast<std::uint8_t>(c == '.' ? 0 : 255)});
            }
        }
    return cel;
}

AseCel Linked(std::uint16_t layer, std::uint16_t frame) {
    AseCel cel;
    cel.layer = layer;
    cel.type = 1;
    cel.linkedFrame = frame;
    return cel;
}

// A decoded frame as rows of letters: each pixel the letter of its colour in the DEF's palette
// ('.' index 0, '?' a colour without a letter; greyscale files: the grey's letter by its red).
std::string Letters(const imaging::IndexedImage& canvas, const imaging::BmpPalette& palette, bool grey) {
    std::string rows;
    for (int y = 0; y < canvas.height; ++y) {
        if (y) rows += '|';
        for (int x = 0; x < canvas.width; ++x) {
            const std::uint8_t i = canvas.at(x, y);
            char letter = '?';
            if (i == 0) letter = '.';
            for (const auto& [c, rgb] : kColours) {
                const Rgb want = grey ? Rgb{rgb[0], rgb[0], rgb[0]} : rgb;
                if (i != 0 && palette[4 * i + 2] == want[0] && palette[4 * i + 1] == want[1] && palette[4 * i] == want[2])
                    letter = c;
            }
            rows += letter;
        }
    }
    return rows;
}

struct Group {
    std::uint32_t id;
    std::vector<std::string> frames;
    bool operator==(const Group&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Group& g) {
    out << "group " << g.id << ":";
    for (const auto& f : g.frames) out << " " << f;
    return out;
}

// Loads the file, compiles it, and reads the DEF back: its groups with their frames as letters.
std::vector<Group> CompileAndDecode(const AseDocument& document) {
    TempDir dir;
    const auto file = dir.Write("walk.aseprite", testing::AsepriteBytes(document));
    model::Workspace ws;
    ws.Start(dir.path());
    LoadAsepriteFile(ws, file);
    testing::FakePrompter prompter;
    const compiler::CompileResult result = compiler::CompileDef(ws, prompter);
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.path, dir / "walk.def");
    compiler::DefReader reader(result.path);
    const compiler::DefFile& def = reader.def();
    EXPECT_EQ(def.width, document.width);
    EXPECT_EQ(def.height, document.height);
    std::vector<Group> groups;
    for (const compiler::DefGroup& g : def.groups) {
        Group group{g.id, {}};
        for (const compiler::DefFrame& f : g.frames)
            group.frames.push_back(Letters(reader.Canvas(f, def.width, def.height), def.palette, document.depth == 16));
        groups.push_back(group);
    }
    return groups;
}

struct Case {
    const char* what;
    AseDocument document;
    std::vector<Group> groups;
};

AseDocument Indexed(std::uint8_t transparent = 0) {
    AseDocument d;
    d.width = 4;
    d.height = 2;
    d.depth = 8;
    d.transparentIndex = transparent;
    d.palette = Palette();
    return d;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    {
        // Two layers in order, a hidden one and a "_" one left out, a reference layer too.
        AseDocument d = Indexed();
        d.layers = {{"back"}, {"front"}, {"hidden", 0}, {"_guide"}, {"ref", 1 | 64}};
        d.frames = {{Cel(0, 0, 0, "rrrr|rrrr", 8), Cel(1, 1, 0, "gg|.b", 8), Cel(2, 0, 0, "kkkk|kkkk", 8),
                     Cel(3, 0, 0, "yyyy|yyyy", 8), Cel(4, 0, 0, "wwww|wwww", 8)}};
        cases.push_back({"indexed: layers composed in order, hidden, _ and reference layers left out", d,
                         {{0, {"rggr|rrbr"}}}});
    }
    {
        // The file's transparent index is 3 ('b'): it becomes index 0, and 0's colour moves to 3.
        AseDocument d = Indexed(3);
        d.layers = {{"only"}};
        d.frames = {{Cel(0, 0, 0, "r..g|.rg.", 8, 3)}};
        cases.push_back({"indexed: the transparent index moves to 0", d, {{0, {"r..g|.rg."}}}});
    }
    {
        AseDocument d;
        d.width = 3;
        d.height = 2;
        d.depth = 32;
        d.layers = {{"white"}, {"red half", 1, 0, 0, 0, 128}, {"cel half"}};
        AseCel half = Cel(2, 2, 0, "r|r", 32);
        half.opacity = 128;
        d.frames = {{Cel(0, 0, 0, "www|www", 32), Cel(1, 0, 0, "r|.", 32), half}};
        cases.push_back({"RGBA: layer and cel opacity blend with the normal mode", d, {{0, {"pwp|wwp"}}}});
    }
    {
        AseDocument d;
        d.width = 3;
        d.height = 1;
        d.depth = 16;
        d.layers = {{"grey"}};
        d.frames = {{Cel(0, 0, 0, "w.k", 16)}};
        cases.push_back({"greyscale", d, {{0, {"w.k"}}}});
    }
    {
        // A cel reaching past every edge is cropped; frame 2 links frame 1's cel.
        AseDocument d = Indexed();
        d.layers = {{"l"}};
        d.frames = {{Cel(0, -1, -1, "rgbwk|ygbwr|kkkkk|bbbbb", 8)}, {Linked(0, 0)}};
        cases.push_back({"linked cels and cels past the canvas", d, {{0, {"gbwr|kkkk", "gbwr|kkkk"}}}});
    }
    {
        // A hidden group hides its layers; a visible group's opacity counts when the header
        // says so (flag 2); a cel's z-index moves it over the layers above.
        AseDocument d;
        d.width = 3;
        d.height = 1;
        d.depth = 32;
        d.flags = 1 | 2;
        d.layers = {{"white"}, {"group", 1, 1, 0, 0, 128}, {"red", 1, 0, 1}, {"off", 0, 1}, {"green", 1, 0, 1},
                    {"top"}};
        AseCel under = Cel(5, 2, 0, "b", 32);
        AseCel raised = Cel(0, 2, 0, "k", 32);
        raised.zIndex = 6;  // from the bottom layer to above "top"
        d.frames = {{Cel(0, 0, 0, "www", 32), Cel(2, 0, 0, "r", 32), Cel(4, 1, 0, "g", 32), under, raised}};
        cases.push_back({"groups: hidden, with opacity; z-index", d, {{0, {"pwk"}}}});
    }
    {
        // Cels compressed by zlib itself; an indexed pixel of partial opacity over another
        // colour takes the nearest palette entry (r at 128 over w is p).
        AseDocument d = Indexed();
        d.layers = {{"back"}, {"half", 1, 0, 0, 0, 128}};
        AseCel back = Cel(0, 0, 0, "wwww|wwww", 8);
        back.packed = testing::ZlibPacked(back.pixels);
        AseCel half = Cel(1, 0, 0, "rr|..", 8);
        half.packed = testing::ZlibPacked(half.pixels);
        d.frames = {{back, half}};
        cases.push_back({"indexed: zlib's own streams, partial opacity to the nearest entry", d, {{0, {"ppww|wwww"}}}});
    }
    {
        // Four frames, a tag of each direction, named by numbers.
        AseDocument d = Indexed();
        d.layers = {{"l"}};
        for (const char* c : {"r", "g", "b", "w"}) d.frames.push_back({Cel(0, 0, 0, std::string(c) + "...|....", 8)});
        d.tags = {{0, 3, 0, "0"}, {0, 3, 1, "1"}, {1, 3, 2, "2"}, {0, 2, 3, "3"}};
        auto f = [](char c) { return std::string(1, c) + "...|...."; };
        cases.push_back({"tags in every direction, numbered", d,
                         {{0, {f('r'), f('g'), f('b'), f('w')}},
                          {1, {f('w'), f('b'), f('g'), f('r')}},
                          {2, {f('g'), f('b'), f('w'), f('b')}},
                          {3, {f('b'), f('g'), f('r'), f('g')}}}});
    }
    {
        // Tags named as creature animations, in any case and spacing, in the file's order.
        AseDocument d = Indexed();
        d.layers = {{"l"}};
        for (const char* c : {"r", "g", "b"}) d.frames.push_back({Cel(0, 0, 0, std::string(c) + "...|....", 8)});
        d.tags = {{2, 2, 0, "Standing"}, {0, 1, 0, "mouse OVER"}, {1, 2, 0, "AttackStraight"}};
        auto f = [](char c) { return std::string(1, c) + "...|...."; };
        cases.push_back({"tags named as animations", d, {{2, {f('b')}}, {1, {f('r'), f('g')}}, {12, {f('g'), f('b')}}}});
    }
    {
        // Tags without ids are counted from 0 as the tool counts (6 is skipped); the old
        // palette chunk, the old chunk count, user data, a slice and a colour profile.
        AseDocument d = Indexed();
        d.oldPalette = true;
        d.oldChunkCount = true;
        d.extras = true;
        d.layers = {{"l"}};
        for (int i = 0; i < 8; ++i) d.frames.push_back({Cel(0, i % 4, i / 4, "k", 8)});
        for (std::uint16_t i = 0; i < 8; ++i) d.tags.push_back({i, i, 0, "tag " + std::string(1, 'a' + i)});
        std::vector<Group> groups;
        const std::uint32_t ids[] = {0, 1, 2, 3, 4, 5, 7, 8};
        for (int i = 0; i < 8; ++i) {
            std::string rows = "....|....";
            rows[static_cast<std::size_t>(i / 4 * 5 + i % 4)] = 'k';
            groups.push_back({ids[i], {rows}});
        }
        cases.push_back({"tags counted, old chunk kinds, user data and slices", d, groups});
    }
    return cases;
}

TEST(AsepriteInput, CompilesToThePicturesAndGroupsOfTheFile) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CompileAndDecode(c.document), c.groups);
    }
}

TEST(AsepriteInput, ListsEachFrameByItsPlaceInTheFile) {
    TempDir dir;
    AseDocument d = Indexed();
    d.layers = {{"l"}};
    d.frames = {{Cel(0, 0, 0, "r", 8)}, {Cel(0, 0, 0, "g", 8)}};
    d.tags = {{0, 1, 2, "Moving"}};
    const auto file = dir.Write("knight.ase", testing::AsepriteBytes(d));
    model::Workspace ws;
    ws.Start(dir.path());
    LoadAsepriteFile(ws, file);
    std::vector<std::string> entries;
    for (const auto& e : ws.frames.entries()) entries.push_back(e.IsSeparator() ? "-" : e.text);
    EXPECT_EQ(entries, (std::vector<std::string>{(file / "knigh_01.png").string(), (file / "knigh_02.png").string(), "-"}));
    EXPECT_EQ(ws.settings.defFile.text, "knight.def");
    EXPECT_EQ(ws.settings.fixedWidth.text, "4");
    EXPECT_EQ(ws.settings.fixedHeight.text, "2");
    EXPECT_EQ(imaging::ReadFrameSize(file / "knigh_02.png"), (model::FrameSize{4, 2}));
    EXPECT_FALSE(imaging::ParseFrameReference(file / "knigh_00.png"));
    EXPECT_FALSE(imaging::ParseFrameReference(dir / "knight.json" / "knigh_01.png")) << "no such file";
    EXPECT_THROW(imaging::ReadFramePicture(file / "knigh_03.png"), ToolError);
}

std::string LoadFailure(const AseDocument& d) {
    TempDir dir;
    const auto file = dir.Write("bad.aseprite", testing::AsepriteBytes(d));
    model::Workspace ws;
    ws.Start(dir.path());
    try {
        LoadAsepriteFile(ws, file);
    } catch (const ToolError& e) {
        EXPECT_EQ(e.detail(), file.string());
        return e.text();
    }
    return "";
}

TEST(AsepriteInput, RefusesFilesItCannotComposeOrGroup) {
    AseDocument blend = Indexed();
    blend.layers = {{"glow", 1, 0, 0, 1}};
    blend.frames = {{Cel(0, 0, 0, "r", 8)}};
    EXPECT_EQ(LoadFailure(blend), "Layer \"glow\" uses the blend mode Multiply; only the normal blend mode can be "
                                  "composed (hide the layer, or name it with a leading \"_\" to leave it out)");
    blend.layers[0].flags = 0;
    EXPECT_EQ(LoadFailure(blend), "") << "a hidden layer's blend mode does not matter";

    AseDocument loose = Indexed();
    loose.layers = {{"l"}};
    for (int i = 0; i < 4; ++i) loose.frames.push_back({Cel(0, 0, 0, "r", 8)});
    loose.tags = {{1, 1, 0, "Moving"}};
    EXPECT_EQ(LoadFailure(loose), "Frames 1, 3, 4 are in no tag; every frame must be in a tag, which makes its group");

    AseDocument mixed = loose;
    mixed.tags = {{0, 1, 0, "Moving"}, {2, 3, 0, "extra"}};
    EXPECT_EQ(LoadFailure(mixed), "The tag \"extra\" names no group id, while others do; name every tag by its "
                                  "group's number or its animation, or none");
    mixed.tags = {{0, 1, 0, "Moving"}, {2, 3, 0, "0"}};
    EXPECT_EQ(LoadFailure(mixed), "Two tags name the group id 0 (the second is \"0\")");
}

// A cel far larger than the canvas, shown in frame after frame through links: composing it would
// inflate it whole for every frame. Refused from the chunks, before any cel is inflated; the same
// cel shown in a few frames is composed, cropped to the canvas.
TEST(AsepriteInput, RefusesCelsThatWouldInflateFarMoreThanTheFramesShow) {
    AseDocument d = Indexed();
    d.width = 2;
    d.height = 2;
    d.layers = {{"l"}};
    AseCel big;
    big.width = 2048;
    big.height = 2048;
    big.pixels.assign(std::size_t{2048} * 2048, 1);
    AseCel linked;
    linked.type = 1;
    d.frames = {{big}};
    for (int f = 1; f < 3; ++f) d.frames.push_back({linked});
    EXPECT_EQ(LoadFailure(d), "") << "a large cel in three frames";
    for (int f = 3; f < 80; ++f) d.frames.push_back({linked});
    EXPECT_EQ(LoadFailure(d), "The cels of the .aseprite file hold more pixels than its 80 frames of 2 x 2 show (more "
                              "than 268436736 bytes by frame 65: four canvases a frame and 256 MiB besides); crop the "
                              "cels to the canvas");
}

TEST(AsepriteInput, RefusesDamagedFilesNamingTheChunk) {
    AseDocument d = Indexed();
    d.layers = {{"l"}};
    d.frames = {{Cel(0, 0, 0, "rg|bw", 8)}, {Cel(0, 0, 0, "rg|bw", 8)}};
    const std::vector<std::uint8_t> good = testing::AsepriteBytes(d);
    // The second frame's cel: its zlib stream's last byte (the checksum) changed.
    std::vector<std::uint8_t> checksum = good;
    checksum.back() ^= 0xFF;
    std::vector<std::uint8_t> magic = good;
    magic[4] = 0;
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 10);
    std::vector<std::uint8_t> frames = good;
    frames[6] = 3;  // a third frame claimed
    std::vector<std::uint8_t> canvas = good;
    canvas[8] = canvas[9] = canvas[10] = canvas[11] = 0xFF;
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {checksum, "Damaged .aseprite file: frame 2, chunk 1 (cel, type 0x2005): the compressed pixels do not "
                   "inflate to 2 x 2 pixels"},
        {magic, "Damaged .aseprite file: header: no .aseprite file (its magic number is missing)"},
        {cut, "Damaged .aseprite file: header: the file is cut short (" + std::to_string(good.size() - 10) + " of its " +
                  std::to_string(good.size()) + " bytes)"},
        {frames, "Damaged .aseprite file: frame 3: the file ends before the frame"},
        {canvas, "The canvas of 65535 x 65535 is larger than a frame can be (at most 65532 x 65535, and 256 MiB of "
                 "pixels)"},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(text);
        TempDir dir;
        const auto file = dir.Write("bad.aseprite", bytes);
        model::Workspace ws;
        ws.Start(dir.path());
        const auto before = dir.Snapshot();
        try {
            LoadAsepriteFile(ws, file);
            ADD_FAILURE() << "loaded";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), text);
            EXPECT_EQ(e.detail(), file.string());
        }
        EXPECT_EQ(dir.Snapshot(), before);
    }
}

// A file larger than any file of frames may be (sparse here) is refused from its size when it
// is loaded, before any of it is read (it was read whole: a sparse file of 1.3 GiB took 2.7 GB),
// as the compile's reading refuses it.
TEST(AsepriteInput, AFileLargerThanAnyFileOfFramesIsRefusedBeforeItIsRead) {
    using Load = void (*)(model::Workspace&, const std::filesystem::path&);
    const std::pair<const char*, Load> loads[] = {{"walk.aseprite", &LoadAsepriteFile}, {"sheet.json", &LoadSpriteSheet}};
    for (const auto& [name, load] : loads) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::filesystem::path file = dir.Write(name, testing::AsepriteBytes(Indexed()));
        std::error_code ec;
        std::filesystem::resize_file(file, (std::uint64_t{1025} << 20) + 1, ec);
        if (ec) GTEST_SKIP() << "no file of that size here: " << ec.message();
        model::Workspace ws;
        ws.Start(dir.path());
        try {
            load(ws, file);
            ADD_FAILURE() << "loaded";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), "The file is larger than 1025 MiB, more than a file of frames may be");
            EXPECT_EQ(e.detail(), file.string());
        }
    }
}

}  // namespace
}  // namespace spriteloom::projects
