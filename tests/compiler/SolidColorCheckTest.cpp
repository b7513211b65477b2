/*
 * Checks the palette comparison by writing frames with chosen palette sums and reading back the
 * messages a fake prompter recorded. The first frame of the list is the reference, and a later
 * frame is reported when its sum differs by more than 1024 in either direction. The check returns
 * true when it reported something and throws ToolError when a frame cannot be read. Reported
 * positions count from 1 and include separators.
 */
#include "compiler/SolidColorCheck.h"

#include <gtest/gtest.h>

#include "imaging/BmpFile.h"
#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

using imaging::EncodeBmp;
using imaging::BmpPalette;
using imaging::IndexedImage;

using testing::FakePrompter;
using testing::TempDir;

// A palette has 1024 bytes, and at 100 each they sum to 102400.
constexpr std::int64_t kReference = 1024 * 100;

// A frame whose palette bytes are all 100, changed by `delta` in total.
IndexedImage FrameWithPaletteSum(std::int64_t delta) {
    IndexedImage image = testing::MakeImage(4, 2, 7);
    image.palette.fill(100);
    // Spreads delta over the bytes in steps of at most 100, which keeps each byte between 0 and
    // 200 while it is changed once. For -1025, ten bytes drop to 0 and the eleventh to 75. A delta
    // beyond 102400 would wrap to the first byte and change it again.
    for (std::size_t i = 0; delta != 0; ++i) {
        int change = static_cast<int>(std::clamp<std::int64_t>(delta, -100, 100));
        image.palette[i % 1024] = static_cast<std::uint8_t>(image.palette[i % 1024] + change);
        delta -= change;
    }
    return image;
}

struct Project {
    TempDir dir;
    model::Workspace ws;
    Project() { ws.Start(dir.path()); }
    void Frame(const std::string& name, std::int64_t delta) {
        ws.frames.Append(dir.Write(name, EncodeBmp(FrameWithPaletteSum(delta))).string());
    }
    void Separator() { ws.frames.AddSeparator(); }
};

// One report per list position, each naming the frame's file as its detail.
std::vector<FakePrompter::Call> Reports(const model::Workspace& ws, std::initializer_list<int> positions) {
    // Positions start at 1 and the list at 0, hence the n - 1. The texts are compared letter for
    // letter.
    std::vector<FakePrompter::Call> calls;
    for (int n : positions) {
        calls.push_back({"message", "Wrong palette in " + std::to_string(n) + " Frame", "Atantion!",
                         ws.Resolve(ws.frames.at(n - 1).text).string()});
    }
    return calls;
}

TEST(SolidColorCheck, PaletteSumCountsEveryByte) {
    EXPECT_EQ(PaletteSum(FrameWithPaletteSum(0).palette), kReference);
    EXPECT_EQ(PaletteSum(FrameWithPaletteSum(-1025).palette), kReference - 1025);
    BmpPalette full;
    full.fill(255);
    // The largest sum possible, 1024 * 255, does not fit 16 bits.
    EXPECT_EQ(PaletteSum(full), 261120u);
}

TEST(SolidColorCheck, SumsWithin1024BothWaysPass) {
    Project p;
    p.Frame("ref.bmp", 0);
    // The reference is position 1, so these deltas take positions 2 to 6. A difference of exactly
    // 1024 passes, and 1025 and -1025 are reported at positions 4 and 5.
    for (std::int64_t delta : {1024, -1024, 1025, -1025, 0}) p.Frame("f" + std::to_string(delta) + ".bmp", delta);
    FakePrompter prompter;
    EXPECT_TRUE(SolidColorCheck(p.ws, prompter));
    EXPECT_EQ(prompter.calls, Reports(p.ws, {4, 5}));
}

TEST(SolidColorCheck, OneReportPerBadFrameInListOrderCountingSeparators) {
    Project p;
    p.Frame("a.bmp", 0);
    p.Frame("b.bmp", 5000);
    p.Separator();
    p.Frame("c.bmp", 10);
    // The first separator is entry 3, so this frame is reported as 5 although it is the fourth
    // picture.
    p.Frame("d.bmp", -3000);
    p.Separator();
    FakePrompter prompter;
    EXPECT_TRUE(SolidColorCheck(p.ws, prompter));
    EXPECT_EQ(prompter.calls, Reports(p.ws, {2, 5}));
    EXPECT_TRUE(prompter.gauge.empty());
}

TEST(SolidColorCheck, NothingToReport) {
    Project single;
    // A lone frame is the reference and has nothing to be compared with.
    single.Frame("a.bmp", 0);
    single.Separator();
    single.Separator();
    FakePrompter prompter;
    EXPECT_FALSE(SolidColorCheck(single.ws, prompter));
    EXPECT_TRUE(prompter.calls.empty());

    // Swapped entries keep the sum; a reference below 1024 lets the lower bound go below zero.
    Project p;
    // The reference sum is 200, so the lower bound is 200 - 1024 = -824. Unsigned arithmetic would
    // wrap there and report the black frame, whose sum of 0 is within the limit.
    IndexedImage dark = testing::MakeImage(2, 2);
    dark.palette.fill(0);
    dark.palette[0] = 200;
    p.ws.frames.Append(p.dir.Write("dark.bmp", EncodeBmp(dark)).string());
    IndexedImage swapped = dark;
    std::swap(swapped.palette[0], swapped.palette[4]);
    p.ws.frames.Append(p.dir.Write("swapped.bmp", EncodeBmp(swapped)).string());
    IndexedImage black = dark;
    black.palette.fill(0);
    p.ws.frames.Append(p.dir.Write("black.bmp", EncodeBmp(black)).string());
    EXPECT_FALSE(SolidColorCheck(p.ws, prompter));
    EXPECT_TRUE(prompter.calls.empty());
}

TEST(SolidColorCheck, AnUnreadableFrameStopsTheCheck) {
    Project p;
    p.Frame("a.bmp", 0);
    p.ws.frames.Append((p.dir / "missing.bmp").string());
    // This frame is far enough off to be reported, so the empty call list below proves that the
    // check ended at the missing file before it.
    p.Frame("c.bmp", 9000);
    FakePrompter prompter;
    try {
        SolidColorCheck(p.ws, prompter);
        FAIL() << "no failure";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "File not found");
        EXPECT_EQ(e.detail(), (p.dir / "missing.bmp").string());
    }
    EXPECT_TRUE(prompter.calls.empty());
}

TEST(SolidColorCheck, RelativePathsResolveAgainstTheWorkingFolder) {
    Project p;
    p.Frame("a.bmp", 0);
    p.Frame("b.bmp", 2000);
    model::Workspace ws;
    ws.Start(p.dir.path());
    // The list holds bare names here, unlike the Project's full paths, and the report must still
    // give the resolved path.
    ws.frames.Append("a.bmp");
    ws.frames.Append("b.bmp");
    FakePrompter prompter;
    EXPECT_TRUE(SolidColorCheck(ws, prompter));
    // Stops the test on a mismatch, since the next line indexes the first call.
    ASSERT_EQ(prompter.calls, Reports(ws, {2}));
    EXPECT_EQ(prompter.calls[0].detail, (p.dir / "b.bmp").string());
}

}  // namespace
}  // namespace spriteloom::imaging
