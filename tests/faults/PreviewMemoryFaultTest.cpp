// `preview` in little memory: the sizes are checked from the frames' heads before any frame is
// decoded, and the GIF is made and written one frame at a time, so that a small DEF whose frames
// share one large record is refused at once, and a group of many frames needs no more memory
// than one of them.

#include "cli/InfoExtractCli.h"
#include "faults/FaultFixture.h"
#include "support/GifDecode.h"
#include "support/RunProgram.h"

namespace spriteloom::faults {
namespace {

using testing::ProgramRun;

// `frames` frames of `width` x `height` in one group, all sharing the first frame's record.
std::vector<std::uint8_t> DefOfSharedFrames(std::uint32_t width, std::uint32_t height, int frames) {
    testing::RecordGroup group;
    for (int i = 0; i < frames; ++i) {
        testing::RecordFrame frame{"f" + std::to_string(i) + ".pcx", {}, i == 0 ? -1 : 0};
        if (i == 0) frame.record = testing::SharedRowRecord(width, height, width, height, 1);
        group.frames.push_back(frame);
    }
    return testing::DefOfRecords({group}, width, height);
}

// The number of pictures in a GIF, read one at a time (their pixels not kept).
int GifFramesOf(const std::vector<std::uint8_t>& bytes) {
    testing::GifBytesReader reader{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, testing::ReadGifBytes, &error);
    if (!gif) return -1;
    int pictures = 0;
    std::vector<GifPixelType> line;
    for (GifRecordType type = UNDEFINED_RECORD_TYPE; type != TERMINATE_RECORD_TYPE;) {
        if (DGifGetRecordType(gif, &type) != GIF_OK) break;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) break;
            line.resize(static_cast<std::size_t>(gif->Image.Width));
            for (int y = 0; y < gif->Image.Height; ++y) DGifGetLine(gif, line.data(), gif->Image.Width);
            ++pictures;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            DGifGetExtension(gif, &code, &block);
            while (block) DGifGetExtensionNext(gif, &block);
        }
    }
    DGifCloseFile(gif, &error);
    return pictures;
}

// The command line run with its address space limited to `bytes` (as prlimit --as sets it).
ProgramRun RunWithin(std::uint64_t bytes, const std::vector<std::string>& args) {
    return testing::RunShell("prlimit --as=" + std::to_string(bytes) + " " + testing::CliCommandLine(args));
}

constexpr std::uint64_t kCap = 100ull << 20;

class PreviewMemory : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v prlimit >/dev/null") != 0) GTEST_SKIP() << "prlimit is not installed";
        // Under a sanitizer the program reserves more address space than any cap leaves.
        if (RunWithin(kCap, {"--version"}).exitCode != 0) GTEST_SKIP() << "the program does not start in 100 MiB";
    }

    testing::TempDir dir;
};

TEST_F(PreviewMemory, FramesSharingOneLargeRecordAreRefusedFromTheirHeads) {
    const fs::path def = dir.Write("ten.def", DefOfSharedFrames(65535, 4096, 10));
    EXPECT_LT(fs::file_size(def), 18u * 1024);
    const fs::path gif = dir / "ten.gif";
    const ProgramRun run = RunWithin(kCap, {"preview", def.string(), "-o", gif.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "spriteloom-cli preview: The frames are 65535 x 4096 pixels, more than the preview draws "
                       "(67108864 pixels): " + def.string() + "\n");
    EXPECT_FALSE(fs::exists(gif));
    EXPECT_EQ(dir.Snapshot().size(), 1u) << "no temporary file";
}

// 150 frames of 1024 x 1024 are 150 MiB decoded and 600 MiB drawn: more than the cap holds
// together, while one of them fits many times over.
TEST_F(PreviewMemory, AGroupOfManyLargeFramesIsWrittenOneFrameAtATime) {
    const int frames = 150;
    const fs::path def = dir.Write("many.def", DefOfSharedFrames(1024, 1024, frames));
    const fs::path gif = dir / "many.gif";
    const ProgramRun run = RunWithin(kCap, {"preview", def.string(), "-o", gif.string(), "--fps", "50"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("150 frames of 1024 x 1024"), std::string::npos) << run.out;
    EXPECT_EQ(GifFramesOf(testing::ReadBytes(gif)), frames);
}

}  // namespace
}  // namespace spriteloom::faults
