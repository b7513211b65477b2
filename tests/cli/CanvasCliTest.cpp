// compile --canvas and --anchor: frames of different sizes on one canvas, decoded back in
// place; a frame larger than the canvas refused naming it, with nothing written.
#include <gtest/gtest.h>

#include "compiler/DefReader.h"
#include "support/BmpBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

using testing::ProgramRun;
using testing::RunCli;
using testing::TempDir;

// Three frames of three sizes, every pixel opaque, so each one's place shows exactly.
std::vector<imaging::IndexedImage> Frames() {
    // Each size is largest in a different way: the first is the widest, the second the tallest and
    // the third the smallest both ways. A "largest" canvas must therefore take its width from one
    // frame and its height from another, 10 x 12.
    std::vector<imaging::IndexedImage> frames;
    const std::pair<int, int> sizes[] = {{10, 8}, {7, 12}, {4, 5}};
    std::uint8_t colour = 10;
    for (const auto& [w, h] : sizes) {
        imaging::IndexedImage image(w, h);
        // The indices run 10 to 12, 20 to 22 and 30 to 32 from frame to frame, so a frame decoded
        // in another's slot fails. The diagonal steps of (x + y) % 3 make a shift by one pixel
        // show as well.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.at(x, y) = static_cast<std::uint8_t>(colour + (x + y) % 3);
        for (int i = 0; i < 256; ++i) image.palette[4 * i] = static_cast<std::uint8_t>(i);
        frames.push_back(image);
        colour += 10;
    }
    return frames;
}

TEST(CanvasCli, FramesOfThreeSizesDecodeBackInPlace) {
    struct Case {
        const char* anchor;
        std::pair<int, int> places[3];  // left, top of each frame on the 10 x 12 canvas
    };
    // Odd leftovers round down. The 4 x 5 frame centred on 10 x 12 has (10 - 4) / 2 = 3 to its
    // left and (12 - 5) / 2 = 3 above it; at the bottom its top is 12 - 5 = 7. The 7 wide frame
    // gets 3 / 2 = 1 on the left.
    const Case cases[] = {
        {"bottom-center", {{0, 4}, {1, 0}, {3, 7}}},
        {"center", {{0, 2}, {1, 0}, {3, 3}}},
        {"top-left", {{0, 0}, {0, 0}, {0, 0}}},
    };
    TempDir dir;
    const auto frames = Frames();
    for (std::size_t i = 0; i < frames.size(); ++i)
        dir.Write("knight/knight" + std::to_string(i + 1) + ".bmp", testing::BmpBytes(frames[i]));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        const std::string def = std::string(c.anchor) + ".def";
        const ProgramRun run = RunCli({"compile", "knight", "--canvas", "largest", "--anchor", c.anchor, "-o", def},
                                      dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        compiler::DefReader reader(dir / def);
        const compiler::DefFile& file = reader.def();
        EXPECT_EQ(file.width, 10u);
        EXPECT_EQ(file.height, 12u);
        ASSERT_EQ(file.groups.size(), 1u);
        ASSERT_EQ(file.groups[0].frames.size(), 3u);
        for (std::size_t f = 0; f < 3; ++f) {
            SCOPED_TRACE("frame " + std::to_string(f + 1));
            // The whole canvas is compared, not just the frame's rectangle, so a stray pixel in
            // the margin fails too.
            imaging::IndexedImage expected(10, 12);
            const auto [left, top] = c.places[f];
            for (int y = 0; y < frames[f].height; ++y)
                for (int x = 0; x < frames[f].width; ++x) expected.at(left + x, top + y) = frames[f].at(x, y);
            EXPECT_EQ(reader.Canvas(file.groups[0].frames[f], 10, 12).pixels, expected.pixels);
        }
    }
    // The default anchor is bottom-center.
    ASSERT_EQ(RunCli({"compile", "knight", "--canvas", "largest", "-o", "default.def"}, dir.path()).exitCode, 0);
    // Needs the DEF that the first case of the loop left in the folder.
    EXPECT_EQ(testing::ReadBytes(dir / "default.def"), testing::ReadBytes(dir / "bottom-center.def"));
    // A chosen size that holds them all gives that size.
    ASSERT_EQ(RunCli({"compile", "knight", "--canvas", "12x12", "-o", "wide.def"}, dir.path()).exitCode, 0);
    EXPECT_EQ(compiler::DefReader(dir / "wide.def").def().width, 12u);
}

TEST(CanvasCli, RefusesFramesLargerThanTheCanvasNamingThem) {
    TempDir dir;
    const auto frames = Frames();
    for (std::size_t i = 0; i < frames.size(); ++i)
        dir.Write("knight/knight" + std::to_string(i + 1) + ".bmp", testing::BmpBytes(frames[i]));
    const auto before = dir.Snapshot();
    ProgramRun run = RunCli({"compile", "knight", "--canvas", "8x10"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    // One side too long is enough: frame 1 fits in height (8 of 10) but not in width (10 over 8),
    // frame 2 the other way round. The 4 x 5 third frame fits and must not be counted.
    EXPECT_NE(run.err.find("2 frames are larger than the canvas of 8 x 10: frame 1 (knight1.bmp) is 10 x 8; frame 2 "
                           "(knight2.bmp) is 7 x 12"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(dir.Snapshot(), before);

    // Malformed arguments exit 2, unlike the frames above that do not fit, which exit 1. An anchor
    // without a canvas is refused in the same way.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"compile", "knight", "--canvas", "8by10"},
                                                 {"compile", "knight", "--canvas", "0x10"},
                                                 {"compile", "knight", "--canvas", "8x10", "--anchor", "middle"},
                                                 {"compile", "knight", "--anchor", "center"}}) {
        run = RunCli(args, dir.path());
        EXPECT_EQ(run.exitCode, 2) << args.back() << ": " << run.err;
    }
    EXPECT_EQ(dir.Snapshot(), before);
}

}  // namespace
}  // namespace spriteloom
