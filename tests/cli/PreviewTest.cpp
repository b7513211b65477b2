// `spriteloom-cli preview`: a group of a DEF as an animated GIF, decoded back.
#include <gtest/gtest.h>

#include "InfoExtractCli.h"
#include "compiler/PreviewGif.h"
#include "compiler/SpritePreview.h"
#include "support/BmpBuilder.h"
#include "support/GifDecode.h"

namespace spriteloom::testing {
namespace {

// A creature DEF of two groups: 3 frames of 60 x 40 with shadows, then 2 frames.
compiler::CompileResult CompileCreature(const TempDir& dir) {
    // The two inner lists become groups 1 and 2 of the DEF. Each of the five frames has its own
    // seed, 1 to 5, so that a frame taken from the wrong group or position can show up in the
    // pixel comparison below.
    return CompileFrames(dir / "src",
                         {{{"walk1.bmp", CreatureLikeImage(60, 40, 1)},
                           {"walk2.bmp", CreatureLikeImage(60, 40, 2)},
                           {"walk3.bmp", CreatureLikeImage(60, 40, 3)}},
                          {{"stand1.bmp", CreatureLikeImage(60, 40, 4), true}, {"stand2.bmp", CreatureLikeImage(60, 40, 5)}}},
                         "creature.def", [](model::Workspace& ws) {
                             ws.settings.UserPick(model::Combo::DefType, model::kFormatsMonsters);
                             ws.settings.SetChecked(model::Check::Shadow, true);
                             ws.settings.SetChecked(model::Check::LightBorder, true);
                         });
}

TEST(Preview, WritesTheGroupAsTheGameDrawsIt) {
    TempDir dir;
    const compiler::CompileResult def = CompileCreature(dir);
    ASSERT_TRUE(def.written);
    struct Case {
        std::vector<std::string> options;
        // An index for GroupFrames, one less than the number given to --group: "--group 2" goes
        // with 1, and no option at all with 0.
        std::size_t group;  // from 0
        int zoom;
        // One entry per frame, in the hundredths of a second that GIF counts in. At 30 frames a
        // second the frames end at 3.33 and 6.67, rounded to 3 and 7, so the delays are 3 and 4;
        // at 4 a second each is 25, and the default of 10 means ten frames a second.
        std::vector<int> delays;
        bool loops;
        compiler::PreviewLook look;
    };
    compiler::PreviewLook blue;
    blue.background.kind = imaging::GameBackground::Kind::Colour;
    // The same colour as "#1020f0" in the options of the second case; the two must be changed
    // together.
    blue.background.colour = imaging::OpaqueRgb(0x10, 0x20, 0xF0);
    compiler::PreviewLook outlined;
    outlined.drawing.selectionOutline = true;
    const Case cases[] = {
        {{}, 0, 1, {10, 10, 10}, true, {}},
        {{"--group", "2", "--fps", "30", "--once", "--zoom", "3", "--background", "#1020f0"}, 1, 3, {3, 4}, false, blue},
        {{"--group", "2", "--outline", "--fps", "4"}, 1, 1, {25, 25}, true, outlined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        std::vector<std::string> args = {"preview", def.path.string(), "-o", (dir / "out.gif").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun run = RunCli(args, dir.path());
        // The cases share one out.gif, so a failed run has to end the test here: going on would
        // decode the file of the case before.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("Wrote " + (dir / "out.gif").string() + ": group " + std::to_string(c.group + 1)),
                  std::string::npos)
            << run.out;

        const DecodedGif gif = DecodeGif(ReadBytes(dir / "out.gif"));
        EXPECT_EQ(gif.width, 60 * c.zoom);
        EXPECT_EQ(gif.height, 40 * c.zoom);
        EXPECT_EQ(gif.delays, c.delays);
        EXPECT_EQ(gif.loops, c.loops);
        // Each frame is the DEF's frame drawn over the background, pixel for pixel.
        const compiler::DefPreview read(def.path);
        // The expected frames are read back from the DEF itself, so the comparison covers the
        // drawing and the GIF, not the compile that made the DEF.
        const auto frames = read.GroupFrames(c.group);
        // The loop below indexes both lists with the same number, so their lengths must agree
        // first.
        ASSERT_EQ(gif.frames.size(), frames.size());
        // Drawn at the frame's own 60 x 40 and enlarged later together with the frame, so with
        // --zoom 3 a background pixel also becomes a block of 3 x 3 in the 180 x 120 picture.
        const imaging::ArgbImage background = imaging::DrawBackground(c.look.background, 60, 40);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            EXPECT_TRUE(gif.frames[f] ==
                        imaging::ScaledUp(compiler::DrawPreviewFrame(frames[f], c.look, background), c.zoom))
                << "frame " << f + 1;
        }
    }
}

TEST(Preview, FailuresNameTheFileAndWriteNothing) {
    TempDir dir;
    const compiler::CompileResult def = CompileCreature(dir);
    ASSERT_TRUE(def.written);
    const std::vector<std::uint8_t> defBytes = ReadBytes(def.path);
    const std::string gif = (dir / "out.gif").string();
    // The header and palette take 784 bytes, the two group heads 2 * 16 and the five frames 5 * 17
    // for name and offset, 901 in all. A cut at 900 therefore loses the last byte of the last
    // offset, and no frame record is left.
    const std::string cut = dir.Write("cut.def", std::vector<std::uint8_t>(defBytes.begin(), defBytes.begin() + 900)).string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;  // a part of stderr
    };
    // Exit status 1 stands for a run that failed on its files or group, 2 for a command line that
    // is refused, such as a value out of range or a missing --output.
    const Case cases[] = {
        {{"preview", def.path.string(), "--group", "3", "-o", gif}, 1,
         "preview: There is no group 3: the DEF has 2 groups, counted from 1: " + def.path.string()},
        {{"preview", def.path.string(), "--group", "0", "-o", gif}, 1, "There is no group 0"},
        {{"preview", (dir / "missing.def").string(), "-o", gif}, 1, "File not found: " + (dir / "missing.def").string()},
        {{"preview", cut, "-o", gif}, 1, cut},
        {{"preview", def.path.string(), "-o", def.path.string()}, 1,
         "The GIF would replace the DEF it is made from; give it another name"},
        {{"preview", def.path.string(), "-o", gif, "--fps", "61"}, 2, "--fps"},
        {{"preview", def.path.string(), "-o", gif, "--zoom", "9"}, 2, "--zoom"},
        {{"preview", def.path.string()}, 2, "--output is required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Taken anew for each case, and it covers the DEF as well as the absence of out.gif, which
        // matters for the case that names the DEF as its own output.
        const auto before = dir.Snapshot();
        const ProgramRun run = RunCli(c.args, dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(dir.Snapshot(), before) << "nothing written or changed";
    }
}

}  // namespace
}  // namespace spriteloom::testing
