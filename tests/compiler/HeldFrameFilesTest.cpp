// The plan of a compile keeps the plain frame files it read the heads of open, and the pipeline
// reads their pixels from them: the file read is the one the plan looked at, no file stays open
// after the compile whatever its end, and past the files the process may hold the frames are
// read by name with the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/CompileDef.h"
#include "compiler/DefStream.h"
#include "compiler/SpritePreview.h"
#include "imaging/BmpFile.h"
#include "model/FileIo.h"
#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/QuietPrompter.h"
#include "support/TempDir.h"

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace spriteloom::compiler {
namespace {

using testing::TempDir;

// A project of `count` frames of 9 x 7, type 1 (encoding 1), in one group.
struct Project {
    TempDir dir;
    model::Workspace ws;
    testing::QuietPrompter prompter;

    explicit Project(int count) {
        ws.Start(dir.path());
        for (int i = 0; i < count; ++i)
            ws.frames.Append(Frame(i, testing::RandomImage(9, 7, static_cast<std::uint32_t>(i + 1))).string());
        ws.frames.AddSeparator();
    }
    std::filesystem::path Frame(int i, const imaging::IndexedImage& image) const {
        return dir.Write("frame" + std::to_string(i) + ".bmp", imaging::EncodeBmp(image));
    }
    std::filesystem::path Def() const { return ws.Resolve(ws.settings.defFile.text); }

    CompilePlan Plan() {
        CompileGauge gauge(prompter);
        PreparedCompile prepared = PrepareCompile(ws, prompter, gauge, {});
        EXPECT_TRUE(prepared.plan.has_value());
        return std::move(*prepared.plan);
    }
    std::vector<std::uint8_t> Run(const CompilePlan& plan, int jobs) {
        CompileGauge gauge(prompter);
        RunCompilePlan(plan, gauge, {.jobs = jobs}, EncodeFrame);
        return testing::ReadBytes(Def());
    }
};

#if defined(__linux__)
std::size_t OpenFiles() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}
#endif

TEST(HeldFrameFiles, AFrameReplacedAfterThePlanIsReadAsThePlanOpenedIt) {
    file_io::ReserveOpenFiles();  // as the command line does at its start
    for (int jobs : {1, 3}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        Project p(4);
        const std::vector<std::uint8_t> planned = p.Run(p.Plan(), jobs);
        const CompilePlan plan = p.Plan();
        // Another picture of the same size renamed over frame 2's name.
        const std::filesystem::path other = p.dir.Write("other.bmp", imaging::EncodeBmp(testing::RandomImage(9, 7, 99)));
        std::filesystem::rename(other, p.dir / "frame2.bmp");
        if (file_io::HoldableOpenFiles() == 0) {
            // Where no file is held (Windows), the frame is read by name.
            EXPECT_FALSE(plan.groups[0].frames[2].held);
            EXPECT_NE(p.Run(plan, jobs), planned);
            continue;
        }
        EXPECT_TRUE(plan.groups[0].frames[2].held);
        EXPECT_EQ(p.Run(plan, jobs), planned);
        EXPECT_NE(p.Run(p.Plan(), jobs), planned) << "a new plan reads the new file";
    }
}

#if defined(__linux__)
TEST(HeldFrameFiles, NoFileStaysOpenAfterACompileWhateverItsEnd) {
    file_io::ReserveOpenFiles();
    struct Case {
        const char* name;
        void (*run)(Project& p);
    };
    const Case cases[] = {
        {"a compile that writes its DEF", [](Project& p) { p.Run(p.Plan(), 1); }},
        {"on several threads", [](Project& p) { p.Run(p.Plan(), 4); }},
        {"a plan dropped without a run", [](Project& p) { p.Plan(); }},
        {"a run that fails at a frame",
         [](Project& p) {
             const CompilePlan plan = p.Plan();
             // Frame 3's rows are cut off after its head was read.
             std::vector<std::uint8_t> bytes = testing::ReadBytes(p.dir / "frame3.bmp");
             bytes.resize(bytes.size() - 20);
             std::filesystem::resize_file(p.dir / "frame3.bmp", bytes.size());
             EXPECT_THROW(p.Run(plan, 2), ToolError);
         }},
        {"a preview", [](Project& p) { CompilePreview preview(p.ws); preview.GroupFrames(0); }},
    };
    for (const Case& c : cases) {
        Project p(12);
        const std::size_t before = OpenFiles();
        c.run(p);
        EXPECT_EQ(OpenFiles(), before) << c.name;
    }
}

TEST(HeldFrameFiles, PastTheFilesThatMayBeHeldFramesAreReadByName) {
    Project p(230);
    const std::vector<std::uint8_t> expected = p.Run(p.Plan(), 1);
    struct rlimit was {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
    struct rlimit low = was;
    low.rlim_cur = 300;  // room for 300 files: 172 may be held
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    file_io::ReserveOpenFiles();
    std::vector<std::uint8_t> one, three;
    {
        const CompilePlan plan = p.Plan();
        std::size_t held = 0;
        for (const PlannedFrame& frame : plan.groups[0].frames) held += frame.held ? 1 : 0;
        EXPECT_EQ(held, 172u);
        one = p.Run(plan, 1);
        three = p.Run(p.Plan(), 3);
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &was), 0);
    file_io::ReserveOpenFiles();
    EXPECT_EQ(one, expected);
    EXPECT_EQ(three, expected);
}
#endif

}  // namespace
}  // namespace spriteloom::compiler
