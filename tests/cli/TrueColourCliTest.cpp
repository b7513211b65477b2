// PNG and true-colour frames through spriteloom-cli compile: a saved project names them by
// their own ending, the refusals exit 1 naming the file and write nothing, --nearest counts.
#include <gtest/gtest.h>

#include "model/Workspace.h"
#include "projects/DefList.h"
#include "support/BmpBuilder.h"
#include "support/PngBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

using testing::ProgramRun;
using testing::RunCli;
using testing::TempDir;

// Sets the red byte of each palette entry to i * 3 modulo 256. As 3 and 256 have no common factor,
// the 256 values are all different (85 gives 255, 86 gives 2), so a true-colour pixel leads back
// to exactly one entry.
imaging::IndexedImage Frame(std::uint32_t seed) {
    imaging::IndexedImage image = testing::CreatureLikeImage(30, 24, seed);
    for (int i = 0; i < 256; ++i) image.palette[4 * i + 2] = static_cast<std::uint8_t>(i * 3);  // distinct
    return image;
}

// A project of three frames in two groups, saved with the tool's saver: `first` and `second`
// are written as art/one.png and art/TWO.PNG, the third is art/three.bmp.
std::string SaveProject(TempDir& dir, const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second) {
    // The list is built in a workspace over the same folder, each picture being written and
    // appended in one step. The separators put one.png and TWO.PNG into the first group and
    // three.bmp alone into the second; the path of the saved project is returned.
    model::Workspace ws;
    ws.Start(dir.path());
    ws.frames.Append(dir.Write("art/one.png", first).string());
    ws.frames.Append(dir.Write("art/TWO.PNG", second).string());
    ws.frames.AddSeparator();
    ws.frames.Append(dir.Write("art/three.bmp", testing::BmpBytes(Frame(3))).string());
    ws.frames.AddSeparator();
    return projects::SaveDefList(ws, dir / "proj.h3l")->string();
}

TEST(TrueColourCli, PngFramesCompileAsTheirBmpTwins) {
    TempDir dir;
    // One frame is an interlaced PNG with a palette and the other a PNG without one, so both ways
    // of reading a PNG have to arrive at the pixels of the 8-bit BMPs.
    const std::string project = SaveProject(dir, testing::IndexedPngBytes(Frame(1), {.bitDepth = 8, .interlaced = true}),
                                            testing::TrueColourPngBytes(testing::InTrueColour(Frame(2))));
    // The first entry ends its line right after the name; the second is followed by a separator
    // and carries "  0+". The saved ending is in small letters although the file was written as
    // TWO.PNG.
    const std::string text = testing::ReadText(project);
    EXPECT_NE(text.find("art/one.png\r\n"), std::string::npos) << "a PNG entry keeps its ending";
    EXPECT_NE(text.find("art/TWO.png  0+\r\n"), std::string::npos) << text;
    ProgramRun run = RunCli({"compile", "proj.h3l", "-o", "png.def"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The same pictures as 8-bit BMP under names that give the same frame names.
    model::Workspace ws;
    ws.Start(dir.path());
    imaging::IndexedImage second = Frame(2);
    ws.frames.Append(dir.Write("bmp/one.bmp", testing::BmpBytes(Frame(1))).string());
    ws.frames.Append(dir.Write("bmp/TWO.BMP", testing::BmpBytes(second)).string());
    ws.frames.AddSeparator();
    // The third frame is the very file the PNG project uses, so the two projects differ in their
    // first two frames alone.
    ws.frames.Append((dir / "art/three.bmp").string());
    ws.frames.AddSeparator();
    projects::SaveDefList(ws, dir / "bmp.h3l");
    run = RunCli({"compile", "bmp.h3l", "-o", "bmp.def"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The frame names differ ("one.png.pcx" against "one.bmp.pcx"); everything else is equal.
    auto png = testing::ReadBytes(dir / "png.def"), bmp = testing::ReadBytes(dir / "bmp.def");
    // Names fill fixed fields of 13 bytes, so other endings do not change the size; equal sizes
    // also keep the patched copy below comparable byte by byte.
    ASSERT_EQ(png.size(), bmp.size());
    // Walks the tables after the 784 bytes of header and palette: two group heads of 16 bytes and
    // three frames of 17, up to byte 867. The records behind them are left alone, so a difference
    // in pixels still fails the comparison.
    for (std::size_t at = 784; at + 3 <= 784 + 2 * 16 + 3 * 17; ++at) {
        if (std::equal(png.begin() + at, png.begin() + at + 3, "png")) std::copy_n("bmp", 3, png.begin() + at);
        if (std::equal(png.begin() + at, png.begin() + at + 3, "PNG")) std::copy_n("BMP", 3, png.begin() + at);
    }
    EXPECT_TRUE(png == bmp);
}

TEST(TrueColourCli, RefusalsExitOneNamingTheFileAndWriteNothing) {
    imaging::TrueColourImage stray = testing::InTrueColour(Frame(2));
    // Flips the lowest bit of one green value. Red differs between palette entries, so the one
    // entry with this pixel's red has the old green, and the new colour is in no entry.
    stray.at(15, 12)[1] ^= 1;
    imaging::TrueColourImage half = testing::InTrueColour(Frame(2));
    // Neither 0 nor 255, so the pixel is neither plainly transparent nor plainly opaque.
    half.at(15, 12)[3] = 100;
    imaging::TrueColourImage many(20, 13);
    // The 20 x 13 pixels carry their own number in red and green, which makes 260 different
    // colours: pixel 0 is (0, 0, 9) and pixel 256 is (0, 1, 9).
    for (int i = 0; i < 260; ++i) {
        std::uint8_t* px = many.at(i % 20, i / 20);
        px[0] = static_cast<std::uint8_t>(i), px[1] = static_cast<std::uint8_t>(i >> 8), px[2] = 9, px[3] = 255;
    }
    std::vector<std::uint8_t> damaged = testing::IndexedPngBytes(Frame(2));
    // A PNG ends with the 12 bytes of its IEND chunk, and the 4 before those are the CRC of the
    // preceding chunk. Twenty bytes from the end is thus inside that chunk's data, which no longer
    // fits its CRC.
    damaged[damaged.size() - 20] ^= 0x55;
    struct Case {
        const char* name;
        // The contents of art/one.png and art/TWO.PNG, in the order SaveProject takes them.
        std::vector<std::uint8_t> first, second;
        std::string expected;  // on stderr
        const char* file;
    } cases[] = {
        {"missing colour", testing::IndexedPngBytes(Frame(1)), testing::TrueColourPngBytes(stray),
         "of the pixel at (15, 12) is not in the DEF's palette (1 pixel of the frame has colours the palette lacks): ",
         "art/TWO.PNG"},
        {"partial alpha", testing::IndexedPngBytes(Frame(1)), testing::TrueColourPngBytes(half), "with alpha 100: ",
         "art/TWO.PNG"},
        {"more than 248 colours", testing::TrueColourPngBytes(many), testing::IndexedPngBytes(Frame(2)),
         "hold 260 distinct colours", "art/one.png"},
        {"damaged PNG", testing::IndexedPngBytes(Frame(1)), damaged, "Damaged PNG file: ", "art/TWO.PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SaveProject(dir, c.first, c.second);
        // The output already exists, so the snapshot shows both that no new file appears and that
        // an earlier DEF survives the refusal.
        dir.WriteText("old.def", "previous");
        const auto before = dir.Snapshot();
        const ProgramRun run = RunCli({"compile", "proj.h3l", "-o", "old.def"}, dir.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        // The project spells the second entry with ".png", but the file on disk is TWO.PNG; where
        // case counts, the message is expected to give the spelling of the disk.
        std::string file = c.file;
#ifdef _WIN32
        // Windows finds a file in any case: the message names it as the project spells it.
        if (file.ends_with(".PNG")) file.replace(file.size() - 4, 4, ".png");
#endif
        EXPECT_NE(run.err.find((dir / file).string()), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(dir.Snapshot(), before) << "nothing written";
    }
}

TEST(TrueColourCli, NearestMapsAndCountsWhatItChanged) {
    TempDir dir;
    imaging::TrueColourImage stray = testing::InTrueColour(Frame(2));
    // Counted while the pixels are changed, since how many of the ten in row 12 are opaque depends
    // on the generated picture. Transparent ones are left as they are and must not enter the
    // count.
    int changed = 0;
    for (int x = 10; x < 20; ++x)
        if (stray.at(x, 12)[3] == 255) stray.at(x, 12)[1] ^= 1, ++changed;
    SaveProject(dir, testing::IndexedPngBytes(Frame(1)), testing::TrueColourPngBytes(stray));
    ProgramRun run = RunCli({"compile", "proj.h3l"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("--nearest"), std::string::npos) << run.err;
    // Temp.def is the project's default output. It must be absent here, or its existence after the
    // second run would prove nothing.
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));
    run = RunCli({"compile", "proj.h3l", "--nearest"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(std::to_string(changed) + " pixels of 1 frame took the nearest colour of the palette"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "Temp.def"));
}

// Soft edges: refused with their count without a threshold; with --alpha-threshold the DEF is
// the one of the same frames with those pixels made transparent or opaque beforehand, and the
// run says how many pixels it decided.
TEST(TrueColourCli, AlphaThresholdDecidesSoftEdgesAndCountsThem) {
    TempDir dir;
    const imaging::TrueColourImage whole = testing::InTrueColour(Frame(1));
    // The same picture twice: one keeps the soft alpha for the tool to decide, the other gets the
    // decision by hand.
    imaging::TrueColourImage soft = whole, decided = whole;
    const struct {
        int x, y, alpha;
    } edges[] = {{3, 4, 40}, {4, 4, 127}, {5, 4, 128}, {6, 4, 250}, {7, 5, 200}};
    for (const auto& e : edges) {
        std::uint8_t* px = soft.at(e.x, e.y);
        px[0] = 250, px[1] = 1, px[2] = 2;  // a colour found nowhere else: it must enter the palette
        px[3] = static_cast<std::uint8_t>(e.alpha);
        // The colour is copied for the pixels that become transparent too, so the two pictures
        // differ in alpha alone.
        std::copy_n(px, 3, decided.at(e.x, e.y));
        // The alphas lie on both sides of the threshold: 40 and 127 become 0, while 128, 200 and
        // 250 become 255. The pair 127 and 128 pins that the threshold itself counts as opaque.
        decided.at(e.x, e.y)[3] = e.alpha >= 128 ? 255 : 0;
    }
    SaveProject(dir, testing::TrueColourPngBytes(soft), testing::IndexedPngBytes(Frame(2)));
    ProgramRun run = RunCli({"compile", "proj.h3l", "-o", "soft.def"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("(5 pixels of the frame are partly transparent and not black;"), std::string::npos) << run.err;
    run = RunCli({"compile", "proj.h3l", "-o", "soft.def", "--alpha-threshold", "128"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("5 partly transparent pixels of 1 frame became transparent below the alpha threshold 128 "
                           "and opaque from it"),
              std::string::npos)
        << run.err;

    // A second folder lets the twin use the same file names, and so the same frame names inside
    // the DEF; the whole files can then be compared without patching.
    TempDir twin;
    SaveProject(twin, testing::TrueColourPngBytes(decided), testing::IndexedPngBytes(Frame(2)));
    run = RunCli({"compile", "proj.h3l", "-o", "soft.def"}, twin.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(testing::ReadBytes(dir / "soft.def") == testing::ReadBytes(twin / "soft.def"));

    // One past the largest alpha of a byte, one below the smallest, and no number: each is a usage
    // error with status 2, not a failed compile.
    for (const char* bad : {"256", "-1", "x"}) {
        run = RunCli({"compile", "proj.h3l", "--alpha-threshold", bad}, dir.path());
        EXPECT_EQ(run.exitCode, 2) << bad;
    }
}

// 32-bit BI_RGB BMPs say nothing of their fourth byte: the rule that read it (alpha unless it is
// 0 everywhere) is kept, and a note names the frames each rule decided.
TEST(TrueColourCli, TheRuleThatReadEachFrameFourthByteIsNoted) {
    TempDir dir;
    const imaging::TrueColourImage alpha = testing::InTrueColour(Frame(1));
    imaging::TrueColourImage unused = testing::InTrueColour(Frame(2));
    // Steps through the alpha bytes, which sit at offsets 3, 7, 11 and so on, and clears them.
    for (std::size_t i = 3; i < unused.rgba.size(); i += 4) unused.rgba[i] = 0;
    // A copy of the cleared picture with a single byte set again. That one pixel is enough to move
    // the whole frame from the "unused" rule to the "alpha" rule.
    imaging::TrueColourImage onePixel = unused;
    onePixel.at(5, 5)[3] = 255;
    dir.Write("art/a1.bmp", testing::TrueColourBmpBytes(alpha, 32));
    dir.Write("art/a2.bmp", testing::TrueColourBmpBytes(unused, 32));
    dir.Write("art/a3.bmp", testing::TrueColourBmpBytes(onePixel, 32));
    dir.Write("art/a4.bmp", testing::BmpBytes(Frame(4)));
    // The folder itself is the input, and its files become frames in the order of their names; the
    // frame numbers in the notes below rely on a1 to a4 being 1 to 4.
    const ProgramRun run = RunCli({"compile", "art", "-o", "a.def"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("32-bit BMP without an alpha mask, fourth byte taken as alpha (it is not 0 everywhere): "
                           "2 frames, frame 1 (a1.bmp), frame 3 (a3.bmp)"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("32-bit BMP without an alpha mask, fourth byte taken as unused (it is 0 everywhere; the "
                           "picture is opaque): 1 frame, frame 2 (a2.bmp)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("a4.bmp"), std::string::npos) << "an 8-bit frame has no such byte";
}

}  // namespace
}  // namespace spriteloom
