// What a compile reports: the line of what it wrote, and the warning when the fixed size cut
// away a part of some frames' pictures (found where each frame is prepared).

#include "compiler/CompileReport.h"

#include <gtest/gtest.h>

#include "imaging/BmpFile.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

using testing::FakePrompter;

// Below 1024 the count is printed whole, with "byte" for 1 alone. From there on one decimal
// follows, in KB below 1048576 and in MB above. 12595 / 1024 is 12.2998, hence 12.3 KB; 1048575 is
// one byte short of the next unit, so it stays in KB and rounds to 1024.0. No unit above MB is
// used, so 5 GiB reads 5120.0 MB.
TEST(CompileReport, SizesAsAPersonReadsThem) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {1, "1 byte"},         {780, "780 bytes"},   {1023, "1023 bytes"},      {1024, "1.0 KB"},
        {12595, "12.3 KB"},    {1048575, "1024.0 KB"}, {14680064, "14.0 MB"}, {5368709120, "5120.0 MB"}};
    for (auto [bytes, text] : cases) EXPECT_EQ(SizeText(bytes), text) << bytes;
}

TEST(CompileReport, TheLineNamesTheFileItsSizeGroupsFramesAndTime) {
    CompileResult result;
    result.written = true;
    result.path = "/art/zealot.def";
    result.bytes = 14680064;
    // Each pair is a group's id and its number of frames, so the line must add up 12 + 1 + 3 = 16
    // frames. The ids leave a gap before 5, which shows that groups are counted and not taken from
    // the highest id.
    result.groups = {{0, 12}, {1, 1}, {5, 3}};
    result.elapsed = std::chrono::milliseconds(420);
    EXPECT_EQ(CompileSummaryText(result), "Wrote /art/zealot.def: 14.0 MB, 3 groups, 16 frames in 420 ms");
    result.groups = {{0, 1}};
    result.elapsed = std::chrono::seconds(12);
    EXPECT_EQ(CompileSummaryText(result), "Wrote /art/zealot.def: 14.0 MB, 1 group, 1 frame in 12.0 s");
    // A very short time is raised to 1 ms instead of being shown as 0. Seconds get two decimals at
    // 2.345 s but one at 12 s and 75 s.
    const std::pair<std::chrono::microseconds, const char*> times[] = {
        {std::chrono::microseconds(20), "1 ms"}, {std::chrono::microseconds(999'400), "999 ms"},
        {std::chrono::microseconds(2'345'000), "2.35 s"}, {std::chrono::seconds(75), "75.0 s"}};
    for (auto [elapsed, text] : times) EXPECT_EQ(DurationText(elapsed), text);
}

TEST(CompileReport, TheCropWarningNamesTheSizeAndTheFirstFrames) {
    CompileResult result;
    result.fixedWidth = 64;
    result.fixedHeight = 64;
    result.cropped = {{1, "/art/walk01.bmp", 450, 400}};
    EXPECT_EQ(CropWarningText(result),
              "The fixed size 64 x 64 cut away a part of the picture of 1 frame: frame 1 (walk01.bmp, 450 x 400). "
              "The DEF was written; untick \"Fixed Size:\" or set a size the pictures fit in.");
    // The position is n + 1, so walk02.bmp is frame 3, as if a separator stood at position 2. Five
    // cropped frames make the text name three and count the other two. The check below uses rfind
    // from position 0 to compare the beginning alone, leaving the advice that follows out of it.
    for (int n = 2; n <= 5; ++n) result.cropped.push_back({n + 1, "/art/walk0" + std::to_string(n) + ".bmp", 450, 401});
    const std::string text = CropWarningText(result);
    EXPECT_EQ(text.rfind("The fixed size 64 x 64 cut away a part of the picture of 5 frames: frame 1 (walk01.bmp, "
                         "450 x 400), frame 3 (walk02.bmp, 450 x 401), frame 4 (walk03.bmp, 450 x 401) and 2 others.",
                         0),
              0u)
        << text;
}

// A creature-like frame of `width` x `height`: a figure in the middle, transparent around it.
class CropWarning : public ::testing::Test {
protected:
    CropWarning() { ws.Start(dir.path()); }
    // Writes the picture to the temporary directory, appends it to the workspace's list and
    // returns the same path text, so that a test can compare it with the path the compile reports.
    std::string Frame(const std::string& name, int width, int height, bool edge = false) {
        imaging::IndexedImage image = testing::CreatureLikeImage(width, height);
        // A figure kept clear of the last columns and rows, so that only `edge` reaches them.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (x >= width - 4 || y >= height - 4) image.at(x, y) = 0;
        // In a 100 x 80 frame this is pixel (99, 40). A fixed size of 96 x 76 drops columns 96 to
        // 99, so this single opaque pixel decides whether the crop loses a part of the figure.
        if (edge) image.at(width - 1, height / 2) = 9;
        const auto path = dir.Write(name, imaging::EncodeBmp(image));
        ws.frames.Append(path.string());
        return path.string();
    }
    void FixedSize(int width, int height, int typeItem = model::kTypeButtons) {
        ws.settings.UserPick(model::Combo::Encoding, typeItem);
        ws.settings.SetChecked(model::Check::FixedSize, true);
        ws.settings.fixedWidth.text = std::to_string(width);
        ws.settings.fixedHeight.text = std::to_string(height);
    }
    // The prompter records calls of other kinds in the same list, so counting prompter.calls
    // directly could count more than the notices.
    std::vector<FakePrompter::Call> Notices() const {
        std::vector<FakePrompter::Call> notices;
        for (const auto& call : prompter.calls)
            if (call.kind == "notice") notices.push_back(call);
        return notices;
    }

    testing::TempDir dir;
    model::Workspace ws;
    FakePrompter prompter;
};

TEST_F(CropWarning, AnOldFixedSizeThatCutsTheFiguresIsToldAfterTheDefIsWritten) {
    const std::string a = Frame("a.bmp", 90, 80), b = Frame("b.bmp", 90, 80);
    ws.AddSeparator();
    FixedSize(32, 32);
    const CompileResult result = CompileDef(ws, prompter);
    ASSERT_TRUE(result.written);
    EXPECT_TRUE(std::filesystem::exists(dir / "Temp.def"));
    EXPECT_EQ(result.cropped, (std::vector<CroppedFrame>{{1, a, 90, 80}, {2, b, 90, 80}}));
    // Two cropped frames share one notice; its detail is the path of the first of them.
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].text, CropWarningText(result));
    EXPECT_EQ(Notices()[0].caption, "Warning");
    EXPECT_EQ(Notices()[0].detail, a);
    EXPECT_NE(Notices()[0].text.find("32 x 32"), std::string::npos);
}

TEST_F(CropWarning, ACropOfATransparentEdgeOrWithoutACropSaysNothing) {
    struct Case {
        const char* what;
        int typeItem;  // the "Type" item: 0 encoding 1, 1 encoding 2, 2 encoding 3
        int frameWidth;
        int width, height;
        bool edge;
        std::size_t cropped;
    };
    // The last number is both the count of cropped frames and the count of notices. The two agree
    // because each case compiles a single frame.
    const Case cases[] = {
        {"a transparent edge cut (4 columns, 4 rows)", model::kTypeButtons, 100, 96, 76, false, 0},
        {"a pixel on the edge cut", model::kTypeButtons, 100, 96, 76, true, 1},
        {"encoding 3 crops as well", 2, 100, 96, 76, true, 1},
        {"encoding 2 does not crop", 1, 128, 96, 76, true, 0},
        {"a larger size cuts nothing", model::kTypeButtons, 100, 128, 100, true, 0},
    };
    for (const Case& c : cases) {
        // The workspace and the prompter live through all the cases. Without these two resets a
        // later case would compile the earlier frames again and count their notices.
        ws.frames.Clear();
        prompter.calls.clear();
        Frame("f.bmp", c.frameWidth, 80, c.edge);
        ws.AddSeparator();
        FixedSize(c.width, c.height, c.typeItem);
        const CompileResult result = CompileDef(ws, prompter);
        ASSERT_TRUE(result.written) << c.what;
        EXPECT_EQ(result.cropped.size(), c.cropped) << c.what;
        EXPECT_EQ(Notices().size(), c.cropped) << c.what;
    }
}

}  // namespace
}  // namespace spriteloom::compiler
