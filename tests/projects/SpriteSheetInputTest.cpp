// Sprite sheets as an input: the same frames packed into one picture (trimmed, one of them
// turned) with a JSON of either form give the same DEF as the frames as single PNG files.
#include <gtest/gtest.h>

#include "compiler/CompileDef.h"
#include "imaging/FrameFile.h"
#include "imaging/SpriteSheet.h"
#include "model/ToolError.h"
#include "projects/LoadInput.h"
#include "projects/TaggedInput.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/PngBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::projects {
namespace {

using testing::TempDir;

struct Box {
    int x0, y0, x1, y1;  // opaque pixels lie in [x0, x1) x [y0, y1)
};

// Finds the smallest box around the pixels whose alpha is not zero.
Box OpaqueBox(const imaging::TrueColourImage& image) {
    // Starts inside out, so the first opaque pixel sets all four edges. A picture without one
    // would keep the inverted box and give a negative width, so callers need at least one opaque
    // pixel.
    Box box{image.width, image.height, 0, 0};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y)[3] != 0) {
                box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1), box.y1 = std::max(box.y1, y + 1);
            }
    return box;
}

// Three frames of 14 x 12 with transparent margins of their own.
std::vector<imaging::TrueColourImage> Frames() {
    std::vector<imaging::TrueColourImage> frames;
    // The seed also sets the left margin: what is left lies in columns seed to 11 and rows 2 to 9,
    // at most 11, 10 and 9 pixels wide and 8 high. The boxes differ, so a mix-up of offsets
    // between frames would show.
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        imaging::IndexedImage image = testing::CreatureLikeImage(14, 12, seed);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 14; ++x)
                if (x < static_cast<int>(seed) || y < 2 || y > 9 || x > 11) image.at(x, y) = 0;
        // The first byte of each entry is its own index, so no two of the entries 1 to 255 share a
        // colour. The second wraps at 256 through the cast. Entry 0, used for the margins, is left
        // alone.
        for (int i = 1; i < 256; ++i) {
            image.palette[4 * i] = static_cast<std::uint8_t>(i);
            image.palette[4 * i + 1] = static_cast<std::uint8_t>(i * 3);
            image.palette[4 * i + 2] = static_cast<std::uint8_t>(200);
        }
        frames.push_back(testing::InTrueColour(image));
    }
    return frames;
}

// The picture with every transparent pixel black.
imaging::TrueColourImage Cleared(imaging::TrueColourImage image) {
    // Trimming drops the transparent margins, so the colour bytes hidden under zero alpha cannot
    // come back from a sheet. Pictures are compared after this, which leaves alpha itself
    // unchanged.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        if (image.rgba[i + 3] == 0) std::fill_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(i), 3, 0);
    return image;
}

// Gives one JSON member without a comma or outer braces, for the caller to join with others.
std::string Rect(const char* key, int x, int y, int w, int h) {
    return "\"" + std::string(key) + "\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
           ", \"w\": " + std::to_string(w) + ", \"h\": " + std::to_string(h) + "}";
}

// The frames trimmed to their opaque pixels and packed side by side; the second turned a
// quarter clockwise. Returns the sheet and the JSON's frame entries (without their names).
std::pair<imaging::TrueColourImage, std::vector<std::string>> Pack(const std::vector<imaging::TrueColourImage>& frames) {
    imaging::TrueColourImage sheet(64, 32);
    std::vector<std::string> entries;
    // The column where the next frame begins. With the largest boxes the frames start at 1, 13 and
    // 22 and end before column 32, well inside the 64.
    int at = 1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Box b = OpaqueBox(frames[i]);
        const int w = b.x1 - b.x0, h = b.y1 - b.y0;
        const bool rotated = i == 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A clockwise quarter turn sends row y to column h - 1 - y and column x to row x.
                // With h = 8 the top left pixel lands at column at + 7, row 0: the top right of
                // the turned area.
                const int sx = rotated ? at + (h - 1 - y) : at + x;
                const int sy = rotated ? x : y;
                std::copy_n(frames[i].at(b.x0 + x, b.y0 + y), 4, sheet.at(sx, sy));
            }
        // w and h are those of the frame before turning, for the turned one too; on the sheet that
        // one covers h columns and w rows. The offsets in spriteSourceSize say where the trimmed
        // part sits on the 14 x 12 original.
        entries.push_back(Rect("frame", at, 0, w, h) + ", \"rotated\": " + (rotated ? "true" : "false") +
                          ", \"trimmed\": true, " + Rect("spriteSourceSize", b.x0, b.y0, w, h) +
                          ", \"sourceSize\": {\"w\": 14, \"h\": 12}");
        // The turned frame takes up its height in columns; one empty column keeps neighbours
        // apart.
        at += (rotated ? h : w) + 1;
    }
    return {sheet, entries};
}

// Frame 1 belongs to both tags, and the second runs backwards: frames 0 and 1, then 2 and 1.
// Counted from 1 that is the groups 1 2 and 3 2.
const char* const kMeta =
    "\"meta\": {\"image\": \"sheet.png\", \"size\": {\"w\": 64, \"h\": 32}, \"frameTags\": ["
    "{\"name\": \"Moving\", \"from\": 0, \"to\": 1, \"direction\": \"forward\"},"
    "{\"name\": \"mouse over\", \"from\": 1, \"to\": 2, \"direction\": \"reverse\"}]}";

// Compiles the workspace to the given DEF and returns the file's bytes, so that two inputs can be
// compared byte for byte.
std::vector<std::uint8_t> Compile(model::Workspace& ws, const std::filesystem::path& def) {
    ws.settings.defFile.text = def.string();
    testing::FakePrompter prompter;
    const compiler::CompileResult result = compiler::CompileDef(ws, prompter);
    EXPECT_TRUE(result.written);
    return testing::ReadBytes(def);
}

TEST(SpriteSheetInput, GivesTheDefOfTheSameFramesAsSinglePngs) {
    TempDir dir;
    const auto frames = Frames();
    // The frames as single files, in the groups the tags make: 1 2, then 3 2.
    model::Workspace singles;
    singles.Start(dir.path());
    // The files bear the names that the sheet's frames are read by further down, sheet_01.png and
    // so on, so both inputs have the same frame names.
    for (std::size_t i = 0; i < frames.size(); ++i)
        dir.Write("png/sheet_0" + std::to_string(i + 1) + ".png", testing::TrueColourPngBytes(frames[i]));
    // A null pointer stands for a separator. The list's type is spelled out because string
    // literals and nullptr together give no common type to deduce.
    for (const char* name : std::initializer_list<const char*>{"sheet_01.png", "sheet_02.png", nullptr, "sheet_03.png", "sheet_02.png", nullptr}) {
        if (name) singles.frames.Append((dir / "png" / name).string());
        else singles.frames.AddSeparator();
    }
    const std::vector<std::uint8_t> expected = Compile(singles, dir / "singles.def");

    const auto [sheet, entries] = Pack(frames);
    dir.Write("sheet.png", testing::TrueColourPngBytes(sheet));
    // The hash lists the frames in another order than their names sort in.
    const std::string hash = "{\"frames\": {\"c\": {" + entries[0] + "}, \"b\": {" + entries[1] + "}, \"a\": {" +
                             entries[2] + "}}, " + kMeta + "}";
    const std::string array = "{\"frames\": [{\"filename\": \"x\", " + entries[0] + "}, {\"filename\": \"y\", " +
                              entries[1] + "}, {\"filename\": \"z\", " + entries[2] + "}], " + kMeta + "}";
    for (const auto& [form, text] : {std::pair{"hash", hash}, std::pair{"array", array}}) {
        SCOPED_TRACE(form);
        ASSERT_TRUE(imaging::IsSpriteSheetText(text));
        // Each form has its own folder, so both can be called sheet.json and give the same frame
        // and DEF names.
        const auto json = dir.WriteText(std::string(form) + "/sheet.json", text);
        dir.Write(std::string(form) + "/sheet.png", testing::TrueColourPngBytes(sheet));
        model::Workspace ws;
        ws.Start(dir.path());
        LoadSpriteSheet(ws, json);
        EXPECT_EQ(ws.settings.defFile.text, "sheet.def");
        // 14 is the width in sourceSize; the trimmed parts are narrower.
        EXPECT_EQ(ws.settings.fixedWidth.text, "14");
        // The path goes on past the JSON file as if it were a folder: sheet.json/sheet_01.png is
        // the first frame, cut from the sheet, turned back and set on its full size.
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(Cleared(imaging::ReadFramePicture(json / ("sheet_0" + std::to_string(i + 1) + ".png")).colour),
                      Cleared(frames[i]));
        EXPECT_EQ(Compile(ws, dir / form / "sheet.def"), expected);
    }
}

// A sheet needs both "frames" and "meta", and a top-level "images" rules it out. Text that does
// not parse gives false, not an exception, so the question can be put to any file.
TEST(SpriteSheetInput, IsToldFromTheEnginesAnimationFileByItsKeys) {
    EXPECT_TRUE(imaging::IsSpriteSheetText(R"({"frames": [], "meta": {}})"));
    EXPECT_FALSE(imaging::IsSpriteSheetText(R"({"sequences": [{"group": 0, "frames": ["a.png"]}]})"));
    EXPECT_FALSE(imaging::IsSpriteSheetText(R"({"frames": [], "meta": {}, "images": []})"));
    EXPECT_FALSE(imaging::IsSpriteSheetText(R"({"frames": []})"));
    EXPECT_FALSE(imaging::IsSpriteSheetText("[1"));
}

TEST(SpriteSheetInput, RefusesSheetsItCannotCut) {
    const std::string frame = R"("frame": {"x": 0, "y": 0, "w": 2, "h": 2})";
    // Each text has one fault. In the third, the trimmed part begins at 3 and is 2 wide, which
    // needs 5 columns of the 4 in sourceSize. In the fourth, the tag reaches frame 1 where the
    // only frame is 0. Frames without a name are called by their position from 1.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"frames\": {}, \"meta\": {\"image\": \"s.png\"}}", "Sprite sheet: no frames"},
        {"{\"frames\": [{" + frame + "}], \"meta\": {}}", "Sprite sheet: \"meta\" names no \"image\""},
        {"{\"frames\": [{" + frame + R"(, "spriteSourceSize": {"x": 3, "y": 0, "w": 2, "h": 2}, "sourceSize": {"w": 4, "h": 2}}], "meta": {"image": "s.png"}})",
         "Sprite sheet: frame \"1\": the trimmed frame does not fit on its \"sourceSize\" of 4 x 2"},
        {"{\"frames\": [{" + frame + R"(}], "meta": {"image": "s.png", "frameTags": [{"name": "t", "from": 0, "to": 1}]}})",
         "Sprite sheet: tag \"t\" spans frames 0 to 1 of the 1 (counted from 0)"},
        {"{\"frames\": [{" + frame + R"(}], "meta": {"image": "s.png", "frameTags": [{"name": "t", "from": 0, "to": 0, "direction": "sideways"}]}})",
         "Sprite sheet: tag \"t\": unknown direction \"sideways\""},
        {R"({"frames": [{"frame": {"x": -1, "y": 0, "w": 2, "h": 2}}], "meta": {"image": "s.png"}})",
         "Sprite sheet: frame \"1\", \"frame\": \"x\" is no whole number of 0 to 65535"},
        {"{\"frames\": [{" + frame + R"(}], "meta": {"image": "s.png\u0000../x.png"}})",
         "Sprite sheet: \"meta\": \"image\" holds a NUL character (\\u0000), which no file name can hold"},
    };
    // 5000 open brackets are far past the limit of 200 levels. The limit is reported before the
    // missing ends are, and the yes-or-no question answers false for the same text.
    EXPECT_FALSE(imaging::IsSpriteSheetText("{\"frames\": " + std::string(5000, '[')));
    try {
        imaging::ParseSpriteSheet("{\"frames\": " + std::string(5000, '['), "s.json");
        ADD_FAILURE() << "read";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "Sprite sheet: the text is no JSON: its values are nested more than 200 deep");
    }
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(text);
        try {
            imaging::ParseSpriteSheet(text, "s.json");
            ADD_FAILURE() << "read";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), why);
            EXPECT_EQ(e.detail(), "s.json");
        }
    }
    // A frame outside the picture is refused when it is cut, naming it.
    const imaging::SpriteSheet sheet = imaging::ParseSpriteSheet(
        R"({"frames": {"walk": {"frame": {"x": 3, "y": 0, "w": 2, "h": 2}}}, "meta": {"image": "s.png"}})", "s.json");
    imaging::FramePicture picture;
    // The frame begins at column 3 and is 2 wide, so it needs 5 columns of a picture that has 4.
    // The parser takes the JSON because it has no picture to measure against.
    picture.indexed = imaging::IndexedImage(4, 4);
    try {
        imaging::CutSheetFrame(sheet, picture, 0, "s.json/01.png");
        ADD_FAILURE() << "cut";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "Sprite sheet: frame \"walk\" lies outside the picture \"s.png\" (4 x 4)");
    }
}

TEST(SpriteSheetInput, ReadsItsJsonStrictlyNamingTheLine) {
    const std::string frame = R"({"frame": {"x": 0, "y": 0, "w": 2, "h": 2}})";
    const std::string good = "{\"frames\": [" + frame + "], \"meta\": {\"image\": \"s.png\"}}";
    // Taken: comments and trailing commas, a byte order mark before the text, whole numbers
    // written with a point or an exponent.
    TempDir dir;
    // Numbers the files s1.json, s2.json and s3.json, one for each text.
    int written = 0;
    for (const std::string& text :
         {"// packed\n{\"frames\": [" + frame + ",], \"meta\": {\"image\": \"s.png\",},}", "\xEF\xBB\xBF" + good,
          std::string(R"({"frames": [{"frame": {"x": 1.0, "y": 0, "w": 2e0, "h": 2}}], "meta": {"image": "s.png"}})")}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(imaging::IsSpriteSheetText(text));
        EXPECT_EQ(imaging::ParseSpriteSheet(text, "s.json").frames.size(), 1u);
        // And a file of it is taken for a sheet, not for the engine's animation file.
        EXPECT_EQ(KindOfInput(dir.WriteText("s" + std::to_string(++written) + ".json", text)), InputKind::SpriteSheet);
    }
    const std::pair<std::string, std::string> cases[] = {
        {good + "\n{}", "line 2, column 1: text follows the JSON value"},
        {"{\"frames\": [" + frame + "],\n \"frames\": [], \"meta\": {\"image\": \"s.png\"}}",
         "line 2: the key \"frames\" is given twice in one object"},
        {"{\"frames\": [" + frame + "], \"meta\": {\"image\": \"s\xE9.png\"}}",
         "line 1, column 79: the text is not valid UTF-8 (byte 0xE9)"},
        {"{\"frames\": [" + frame + "]\n\"meta\": {}}", "line 2, column 1: expected ',' or '}'"},
    };
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(imaging::IsSpriteSheetText(text));
        try {
            imaging::ParseSpriteSheet(text, "s.json");
            ADD_FAILURE() << "read";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), "Sprite sheet: the text is no JSON: " + why);
            EXPECT_EQ(e.detail(), "s.json");
        }
    }
    // The frames of a hash in the order the file lists them, not sorted by name.
    const imaging::SpriteSheet sheet = imaging::ParseSpriteSheet(
        "{\"frames\": {\"b\": " + frame + ", \"a\": " + frame + ", \"c\": " + frame + "}, \"meta\": {\"image\": \"s.png\"}}",
        "s.json");
    // The names are read by index next, so a wrong count must stop the test.
    ASSERT_EQ(sheet.frames.size(), 3u);
    EXPECT_EQ(sheet.frames[0].name + sheet.frames[1].name + sheet.frames[2].name, "bac");
}

// The picture's path leads back into the JSON file itself: reading the picture would mean cutting
// a frame, which needs the picture again, without end.
TEST(SpriteSheetInput, RefusesASheetWhosePictureIsOneOfItsOwnFrames) {
    TempDir dir;
    const auto json = dir.WriteText("loop.json", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 1, "h": 1}}],
        "meta": {"image": "loop.json/loop_01.png"}})");
    const std::string why = "Sprite sheet: its picture \"loop.json/loop_01.png\" is a frame inside another file";
    model::Workspace ws;
    ws.Start(dir.path());
    // Loading the sheet, reading a frame's pixels and reading only its head must all give the same
    // refusal, with the JSON file as the detail even where a frame inside it was asked for.
    for (const auto& read : std::vector<std::function<void()>>{
             [&] { LoadSpriteSheet(ws, json); },
             [&] { imaging::ReadFramePicture(json / "loop_01.png"); },
             [&] { imaging::ReadFrameHead(json / "loop_01.png"); }}) {
        try {
            read();
            ADD_FAILURE() << "read";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), why);
            EXPECT_EQ(e.detail(), json.string());
        }
    }
}

}  // namespace
}  // namespace spriteloom::projects
