// PNG and true-colour frames through a whole compile: the DEF they give against the one of the
// same picture in 8-bit BMP, the palette built from true-colour frames, the refusals, and
// "nearest".
#include <gtest/gtest.h>

#include <atomic>

#include "compiler/CompileDef.h"
#include "compiler/CompilePlan.h"
#include "compiler/DefReader.h"
#include "compiler/SolidColorCheck.h"
#include "imaging/PaletteBuilder.h"
#include "imaging/PaletteMapping.h"
#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/PngBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

using testing::FakePrompter;
using testing::TempDir;

// A palette whose entries are all distinct, so that a colour names one index.
imaging::IndexedImage Distinct(imaging::IndexedImage image) {
    // The first byte alone makes each entry distinct, and the second byte falls as the first
    // rises. Entry 200, for example, becomes (200, 55, 120), since 1400 % 256 is 120. Changing one
    // of the two without the other therefore gives a colour that no entry holds, which the tests
    // below use to make missing colours.
    for (int i = 0; i < 256; ++i) {
        image.palette[4 * i] = static_cast<std::uint8_t>(i);
        image.palette[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
        image.palette[4 * i + 2] = static_cast<std::uint8_t>((i * 7) % 256);
    }
    return image;
}

// One compile project in its own temporary directory. `dir` is declared before `ws`, so it is
// constructed first and destroyed last, and the workspace's files exist as long as the workspace
// does.
struct Project {
    TempDir dir;
    model::Workspace ws;
    Project(int encodingType = 1) {
        ws.Start(dir.path());
        ws.settings.UserPick(model::Combo::Encoding, model::TypeItemOf(encodingType));
        ws.settings.defFile.text = "out.def";
    }
    // The file is written before its path joins the list, and the order of the calls is the order
    // of the frames. That order matters because the first frame decides the palette.
    void Add(const std::string& name, const std::vector<std::uint8_t>& bytes) { ws.frames.Append(dir.Write(name, bytes).string()); }
    std::vector<std::uint8_t> Compile(FakePrompter& prompter, const CompileOptions& options = {}) {
        // Expects a compile that writes its output. Tests of refusals and of Cancel call
        // CompileDef themselves.
        const CompileResult result = CompileDef(ws, prompter, options);
        EXPECT_TRUE(result.written);
        return testing::ReadBytes(dir / "out.def");
    }
    std::vector<std::uint8_t> Compile() {
        FakePrompter prompter;
        return Compile(prompter);
    }
};

// Two frames in one palette, drawn with indices 8 and up, and two low-index pixels.
std::vector<imaging::IndexedImage> Frames(int limit = 256) {
    std::vector<imaging::IndexedImage> frames;
    for (std::uint32_t seed : {1u, 2u}) {
        imaging::IndexedImage image = Distinct(testing::CreatureLikeImage(32, 32, seed));
        // Brings every index into the range a shallow PNG can store. With limit 4, index 200
        // becomes 0 and 201 becomes 1.
        if (limit < 256)
            for (auto& p : image.pixels) p = static_cast<std::uint8_t>(p % limit);
        frames.push_back(image);
    }
    return frames;
}

TEST(TrueColourCompile, IndexedPngOfEveryDepthGivesTheSameDefAsBmp) {
    // Sixteen combinations of bit depth and encoding type, each with two projects that differ in
    // the file format of their frames.
    for (int bits : {1, 2, 4, 8}) {
        for (int type : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, type " + std::to_string(type));
            const auto frames = Frames(1 << bits);
            Project bmp(type), png(type);
            for (std::size_t i = 0; i < frames.size(); ++i) {
                bmp.Add("walking" + std::to_string(i) + ".bmp", testing::BmpBytes(frames[i]));
                // The PNG holds only the entries its depth can index; the DEF's palette is the
                // first frame's, so the BMP's palette is cut the same way.
                png.Add("walking" + std::to_string(i) + ".png",
                        testing::IndexedPngBytes(frames[i], {.bitDepth = bits, .paletteEntries = 1 << bits,
                                                             .interlaced = i == 1}));
            }
            // Replaces the first BMP under the same name, so the frame list still points at it. At
            // 2 bits, bytes 16 and up of the palette are cleared. The fourth byte of the four kept
            // entries is cleared too, because a PNG palette entry has just three bytes. The second
            // BMP can keep its full palette, as the DEF takes the first frame's.
            if (bits < 8) {
                imaging::IndexedImage cut = frames[0];
                std::fill(cut.palette.begin() + 4 * (1 << bits), cut.palette.end(), 0);
                for (int e = 0; e < (1 << bits); ++e) cut.palette[4 * e + 3] = 0;
                bmp.dir.Write("walking0.bmp", testing::BmpBytes(cut));
            }
            // Finds the first differing byte so that a failure reports a position and the two
            // sizes rather than printing both files in full.
            const auto a = png.Compile(), b = bmp.Compile();
            std::size_t at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
            EXPECT_TRUE(a == b) << "first difference at byte " << at << " of " << a.size() << " / " << b.size();
        }
    }
}

TEST(TrueColourCompile, TrueColourFramesInTheFirstFramesPaletteGiveTheIndexedDef) {
    // Moves the pixels with indices 1 to 7 to index 8 before either project is written, so both
    // start from the same pictures.
    auto frames = Frames();
    // Index 0 is transparent in true colour; entries 1 to 7 are not used by the pictures here.
    for (auto& f : frames)
        for (auto& p : f.pixels)
            if (p > 0 && p < 8) p = 8;
    for (int type : {0, 1, 2, 3}) {
        SCOPED_TRACE("type " + std::to_string(type));
        Project indexed(type), mixed(type);
        // The same second picture is listed twice here because the other project holds it in two
        // formats, as a 16-bit-per-channel PNG and as a 24-bit BMP.
        indexed.Add("walking0.bmp", testing::BmpBytes(frames[0]));
        indexed.Add("walking1.bmp", testing::BmpBytes(frames[1]));
        indexed.Add("walking2.bmp", testing::BmpBytes(frames[1]));
        // The first frame has to be indexed: its palette is then the one the true-colour frames
        // are matched against, and it equals that of the BMP project. With a true-colour first
        // frame the palette would be built from the frames' colours and the files could not be
        // compared byte for byte.
        mixed.Add("walking0.png", testing::IndexedPngBytes(frames[0]));
        mixed.Add("walking1.png", testing::TrueColourPngBytes(testing::InTrueColour(frames[1]), {testing::PngColours::Rgb, 16}));
        mixed.Add("walking2.bmp", testing::TrueColourBmpBytes(testing::InTrueColour(frames[1]), 24));
        // RGB and 24-bit frames are opaque: their transparent pixels are drawn in entry 0's colour,
        // which only entry 0 holds.
        EXPECT_EQ(mixed.Compile(), indexed.Compile());
    }
}

TEST(TrueColourCompile, AllTrueColourProjectBuildsItsPaletteAndDecodesBackToItsColours) {
    // Two RGBA frames: shadow pixels (black, partly transparent), transparent ones, a special
    // colour drawn on purpose (255, 255, 0) and ordinary colours.
    std::vector<imaging::TrueColourImage> frames;
    for (int f = 0; f < 2; ++f) {
        imaging::TrueColourImage image(9, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) {
                std::uint8_t* p = image.at(x, y);
                // Walks through the six colours diagonally, shifted by one in the second frame.
                // Pixel (5, 1) of frame 0 gives 7 % 6 = 1, the black with alpha 64, while the same
                // pixel of frame 1 gives 2, the black with alpha 200.
                const int kind = (x + 2 * y + f) % 6;
                const std::uint8_t colours[6][4] = {{0, 0, 0, 0},     {0, 0, 0, 64},     {0, 0, 0, 200},
                                                    {255, 255, 0, 255}, {static_cast<std::uint8_t>(10 * x), 40, static_cast<std::uint8_t>(f), 255},
                                                    {90, static_cast<std::uint8_t>(y), 9, 255}};
                std::copy(colours[kind], colours[kind] + 4, p);
            }
        frames.push_back(image);
    }
    Project p(1);
    p.Add("a.png", testing::TrueColourPngBytes(frames[0]));
    // The second frame comes as a 32-bit BMP, so its alpha channel has to survive the reading just
    // as the PNG's does.
    p.Add("b.bmp", testing::TrueColourBmpBytes(frames[1], 32));
    const std::vector<std::uint8_t> bytes = p.Compile();
    DefReader reader(bytes, "out.def");
    const DefFile& def = reader.def();
    // The special colours take the first entries of the built palette, in their own order, whether
    // or not the frames draw them.
    for (std::size_t i = 0; i < imaging::SpecialColours.size(); ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(def.paletteRgb[3 * i + c], imaging::SpecialColours[i][c]) << i;
    // Frames decode back to their colours: opaque ones exactly, shadows as indices 1 and 4.
    const std::vector<const DefFrame*> decoded = {&def.groups.at(0).frames.at(0), &def.groups.at(0).frames.at(1)};
    for (int f = 0; f < 2; ++f) {
        const imaging::IndexedImage canvas = encoders::CanvasOf(reader.Decode(*decoded[f]));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) {
                // Alpha chooses the check: 0 must give index 0, 64 is at most 96 and must give 1,
                // and 200 must give 4. Opaque pixels are compared by colour through the DEF's
                // palette, so the test does not depend on where the ordinary colours are placed in
                // it.
                const std::uint8_t* want = frames[f].at(x, y);
                const std::uint8_t index = canvas.at(x, y);
                if (want[3] == 0) EXPECT_EQ(index, 0);
                else if (want[3] < 255) EXPECT_EQ(index, want[3] <= 96 ? 1 : 4);
                else
                    for (int c = 0; c < 3; ++c) EXPECT_EQ(def.paletteRgb[3 * index + c], want[c]) << x << "," << y;
            }
    }
}

TEST(TrueColourCompile, RefusalsNameTheFrameAndWriteNothing) {
    const auto frames = Frames();
    // Flipping the lowest bit of one component leaves the other two as they were, and no entry of
    // the distinct palette has that combination. One changed pixel is why the expected text says
    // "1 pixel".
    imaging::TrueColourImage stray = testing::InTrueColour(frames[1]);
    stray.at(16, 16)[0] ^= 1;  // a colour the palette lacks
    // A pixel that is neither opaque nor black: alpha 100 would be acceptable for a shadow, but
    // not with 200 in the first component.
    imaging::TrueColourImage halfRed = testing::InTrueColour(frames[1]);
    halfRed.at(15, 14)[0] = 200, halfRed.at(15, 14)[3] = 100;
    imaging::TrueColourImage many(20, 13);
    // Fills all 20 x 13 = 260 pixels with different opaque colours, four more than a palette can
    // hold. The second component keeps them distinct once the first wraps: pixel 256 is (0, 1,
    // 77), pixel 0 is (0, 0, 77).
    for (int i = 0; i < 260; ++i) {
        std::uint8_t* px = many.at(i % 20, i / 20);
        px[0] = static_cast<std::uint8_t>(i), px[1] = static_cast<std::uint8_t>(i / 256), px[2] = 77, px[3] = 255;
    }
    std::vector<std::uint8_t> damaged = testing::IndexedPngBytes(frames[1]);
    // Cutting the file in half leaves a valid start and a missing end.
    damaged.resize(damaged.size() / 2);
    // `file` is the frame the error must name in its detail. It is the second frame where that one
    // does not fit the first, and the first frame for the colour count, which concerns the whole
    // list.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> first, second;
        std::string text;
        std::string file;  // the detail
    } cases[] = {
        {"missing colour", testing::BmpBytes(frames[0]), testing::TrueColourPngBytes(stray), "is not in the DEF's palette (1 pixel", "b.png"},
        {"partial alpha", testing::BmpBytes(frames[0]), testing::TrueColourPngBytes(halfRed), "The pixel at (15, 14) has the colour (200, ", "b.png"},
        {"too many colours", testing::TrueColourPngBytes(many), testing::IndexedPngBytes(frames[1]), "hold 260 distinct colours", "a.png"},
        {"damaged PNG", testing::BmpBytes(frames[0]), damaged, "Damaged PNG file: ", "b.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p(1);
        // Some cases put BMP bytes under the name a.png. The refusal can land on b.png just when
        // a.png is read by its content and not by its extension.
        p.Add("a.png", c.first);
        p.Add("b.png", c.second);
        // An earlier output is put in place so that the checks after the refusal can tell an
        // untouched file from one that was truncated or replaced.
        p.dir.WriteText("out.def", "previous");
        FakePrompter prompter;
        try {
            CompileDef(p.ws, prompter);
            ADD_FAILURE() << "not refused";
        } catch (const ToolError& e) {
            EXPECT_NE(e.text().find(c.text), std::string::npos) << e.text();
            EXPECT_EQ(e.detail(), (p.dir / c.file).string());
        }
        EXPECT_EQ(testing::ReadText(p.dir / "out.def"), "previous");
        // The three files are the two frames and the earlier out.def, so a temporary file left
        // behind by the refused compile would fail here.
        EXPECT_EQ(p.dir.Snapshot().size(), 3u) << "no other file";
    }
}

TEST(TrueColourCompile, NearestMapsMissingColoursWhenAskedOrAnsweredOk) {
    const auto frames = Frames();
    imaging::TrueColourImage stray = testing::InTrueColour(frames[1]);
    // Counts the changed pixels instead of fixing a number, as transparent ones in the row are
    // left alone. The count feeds both the expected report and the check of nearestPixels, and the
    // assertion below makes sure that there is something to map.
    int changed = 0;
    for (int x = 12; x < 20; ++x)
        if (stray.at(x, 16)[3] == 255) stray.at(x, 16)[1] ^= 1, ++changed;
    ASSERT_GT(changed, 0);
    Project p(1);
    p.Add("a.bmp", testing::BmpBytes(frames[0]));
    p.Add("b.png", testing::TrueColourPngBytes(stray));
    const std::string report = std::to_string(changed) + (changed == 1 ? " pixel" : " pixels") +
                               " of 1 frame took the nearest colour of the palette";

    // With Nearest set beforehand no question is asked: the report is the single call the prompter
    // receives.
    FakePrompter nearest;
    const CompileResult result = CompileDef(p.ws, nearest, {.missingColours = MissingColours::Nearest});
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.nearestPixels, static_cast<std::uint64_t>(changed));
    EXPECT_EQ(nearest.calls, (std::vector<FakePrompter::Call>{{"message", report, "!", ""}}));
    // Kept as the reference for the OK answer at the end, which must lead to the same bytes.
    const auto mapped = testing::ReadBytes(p.dir / "out.def");

    FakePrompter cancel;
    cancel.answers = {false};
    // The output of the run before has to go first, or the check that Cancel writes nothing would
    // find that file.
    std::filesystem::remove(p.dir / "out.def");
    EXPECT_FALSE(CompileDef(p.ws, cancel, {.missingColours = MissingColours::Ask}).written);
    ASSERT_EQ(cancel.calls.size(), 1u);
    EXPECT_EQ(cancel.calls[0].kind, "confirm");
    EXPECT_NE(cancel.calls[0].text.find((p.dir / "b.png").string() + ". " + NearestQuestion), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(p.dir / "out.def"));

    // The report follows the question, so it is the last call and not the sole one.
    FakePrompter ok;
    EXPECT_TRUE(CompileDef(p.ws, ok, {.missingColours = MissingColours::Ask}).written);
    EXPECT_EQ(ok.calls.back(), (FakePrompter::Call{"message", report, "!", ""}));
    EXPECT_EQ(testing::ReadBytes(p.dir / "out.def"), mapped);
}

// The question comes once, from the plan, before any frame is encoded; OK goes on with the
// nearest colours and encodes every frame once, Cancel encodes none. Frames missing colours are
// named by their list positions.
TEST(TrueColourCompile, TheNearestQuestionComesOnceBeforeAnyFrameIsEncoded) {
    const auto frames = Frames();
    imaging::TrueColourImage stray = testing::InTrueColour(frames[1]);
    // Changes the opaque pixels of one row, and the same picture is used for two frames so that
    // the report has more than one frame to count.
    for (int x = 0; x < 32; ++x)
        if (stray.at(x, 16)[3] == 255) stray.at(x, 16)[1] ^= 1;
    Project p(1);
    p.Add("a.bmp", testing::BmpBytes(frames[0]));
    p.Add("b.png", testing::TrueColourPngBytes(testing::InTrueColour(frames[1])));  // in the palette
    // A separator takes a position in the list without being a frame. The entries are thus a 1, b
    // 2, separator 3, c 4 and d 5, while the number of frames to encode stays 4.
    p.ws.frames.AddSeparator();
    p.Add("c.png", testing::TrueColourPngBytes(stray));
    p.Add("d.png", testing::TrueColourPngBytes(stray));

    std::atomic<int> encoded = 0;  // counted on the pool's threads
    // Wraps the normal encoder, so the DEF is still a real one while each call is counted.
    const FrameEncoder counting = [&](int type, imaging::IndexedImage& frame, const encoders::FrameOptions& options,
                                      PageBuffer& record) {
        ++encoded;
        EncodeFrame(type, frame, options, record);
    };
    // Counts the frames encoded by the time the question comes.
    struct Asking : FakePrompter {
        const std::atomic<int>* encoded = nullptr;
        std::vector<int> encodedAtQuestion;
        bool confirm(const std::string& text, const std::string& caption) override {
            // Reads the counter before answering. The length of the vector gives the number of
            // questions, and its values show how much was encoded by then.
            encodedAtQuestion.push_back(encoded->load());
            return FakePrompter::confirm(text, caption);
        }
    };
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "OK" : "Cancel");
        // Output and counter are reset for each answer, since the Cancel round comes after one
        // that wrote a file and encoded four frames.
        std::filesystem::remove(p.dir / "out.def");
        encoded = 0;
        Asking prompter;
        prompter.encoded = &encoded;
        prompter.answers = {answer};
        const CompileResult result = CompileDef(p.ws, prompter, {.jobs = 4, .missingColours = MissingColours::Ask}, counting);
        EXPECT_EQ(prompter.encodedAtQuestion, std::vector<int>{0}) << "one question, before any frame";
        EXPECT_EQ(result.written, answer);
        EXPECT_EQ(encoded.load(), answer ? 4 : 0) << "every frame encoded once";
        EXPECT_EQ(std::filesystem::exists(p.dir / "out.def"), answer);
        if (answer) {
            EXPECT_EQ(result.nearestFrames, 2);
        }
        ASSERT_FALSE(prompter.gauge.empty());
        // The gauge must end at 0 after Cancel as well as after a finished compile.
        EXPECT_EQ(prompter.gauge.back(), 0);
    }

    // Planning alone, without a compile, gives access to the list positions. Both c.png and d.png
    // are listed, and the stored error names the first of them.
    FakePrompter silent;
    CompileGauge quiet(silent);
    const CompilePlan plan = PlanCompile(p.ws, quiet, {.findMissingColours = true});
    EXPECT_EQ(plan.missingColourFrames, (std::vector<int>{4, 5}));
    ASSERT_TRUE(plan.missingColours.has_value());
    EXPECT_EQ(plan.missingColours->detail(), (p.dir / "c.png").string());
    EXPECT_TRUE(PlanCompile(p.ws, quiet).missingColourFrames.empty()) << "only looked for when asked";
}

// The palette check compares with the palette the plan takes over (one reading of the frames
// for both), and with a true-colour first frame that is the palette built from the list.
TEST(TrueColourCompile, ThePaletteCheckAndThePlanShareTheRunsPalette) {
    const auto frames = Frames();
    Project p(1);
    p.Add("a.png", testing::TrueColourPngBytes(testing::InTrueColour(frames[0])));
    p.Add("b.png", testing::TrueColourPngBytes(testing::InTrueColour(frames[1])));
    // Read once here and then handed to the plan and to the check, which must both work from it.
    const RunPalette palette = ReadRunPalette(p.ws);
    EXPECT_TRUE(palette.builtFromTrueColour);
    FakePrompter silent;
    CompileGauge gauge(silent);
    const CompilePlan plan = PlanCompile(p.ws, gauge, {}, palette);
    EXPECT_EQ(plan.colours.palette, palette.palette);
    EXPECT_EQ(plan.firstFrame, palette.firstFrame) << "the first frame is not read again";
    FakePrompter checked;
    // The overload that is given the palette must reach the same verdict as the one that works out
    // the reference from the workspace.
    EXPECT_EQ(SolidColorCheck(p.ws, palette.palette, checked), SolidColorCheck(p.ws, silent));
}

TEST(TrueColourCompile, PaletteCheckReadsPngAndSkipsTrueColourFrames) {
    const auto frames = Frames();
    imaging::IndexedImage odd = frames[1];
    // An all-zero palette differs from the distinct one of the first frame, whereas d.bmp shares
    // that palette and must not be reported.
    odd.palette.fill(0);
    Project p(1);
    p.Add("a.png", testing::IndexedPngBytes(frames[0]));
    p.Add("b.png", testing::TrueColourPngBytes(testing::InTrueColour(frames[1])));
    p.Add("c.png", testing::IndexedPngBytes(odd));
    p.Add("d.bmp", testing::BmpBytes(frames[1]));
    FakePrompter prompter;
    EXPECT_TRUE(SolidColorCheck(p.ws, prompter));
    ASSERT_EQ(prompter.calls.size(), 1u);
    // The position counts the skipped true-colour frame: a is 1, b is 2 and c is 3.
    EXPECT_EQ(prompter.calls[0].text, "Wrong palette in 3 Frame");
    EXPECT_EQ(std::filesystem::path(prompter.calls[0].detail).filename(), "c.png");

    // A true-colour first frame: the reference is the palette built from the true-colour frames.
    Project q(1);
    q.Add("a.png", testing::TrueColourPngBytes(testing::InTrueColour(frames[0])));
    q.Add("b.png", testing::IndexedPngBytes(frames[1]));
    FakePrompter second;
    // The indexed frame keeps its own palette, whose order differs from the built one with the
    // special colours in front, so it is the one frame reported.
    EXPECT_TRUE(SolidColorCheck(q.ws, second));
    EXPECT_EQ(second.calls.size(), 1u);
}

}  // namespace
}  // namespace spriteloom::compiler
