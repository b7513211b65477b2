#include "model/FileIo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/ToolError.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

using testing::TempDir;

TEST(AtomicFileWriter, ReplacesTheTargetOnlyOnCommit) {
    TempDir dir;
    auto target = dir.WriteText("out.def", "old");
    {
        AtomicFileWriter writer(target);
        writer.Write(std::string("new bytes"));
        EXPECT_EQ(testing::ReadText(target), "old") << "untouched before the commit";
    }
    EXPECT_EQ(testing::ReadText(target), "old") << "dropped without a commit";
    EXPECT_EQ(dir.Snapshot().size(), 1u) << "no temporary file left";

    AtomicFileWriter writer(target);
    writer.Write(std::string("new bytes"));
    writer.Commit();
    EXPECT_EQ(testing::ReadText(target), "new bytes");
    EXPECT_EQ(dir.Snapshot().size(), 1u);
}

TEST(AtomicFileWriter, KeepsTheModeOfTheFileItReplaces) {
    TempDir dir;
    auto target = dir.WriteText("out.def", "old");
    ::chmod(target.c_str(), 0640);
    WriteFileAtomically(target, std::vector<std::uint8_t>{1, 2, 3});
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFileWriter, FailsWithTheToolsTextsAndThePath) {
    TempDir dir;
    auto inMissingFolder = dir / "no-such-folder" / "x.def";
    try {
        AtomicFileWriter writer(inMissingFolder);
        FAIL() << "no failure";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "File not found");
        EXPECT_EQ(e.detail(), inMissingFolder.string());
    }
    std::filesystem::create_directory(dir / "folder.def");
    try {
        AtomicFileWriter writer(dir / "folder.def");
        FAIL() << "no failure";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "File access denied");
    }
}

TEST(ReadWholeFile, ReadsEveryByteAndReportsMissingFiles) {
    TempDir dir;
    std::vector<std::uint8_t> bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    auto path = dir.Write("big.bin", bytes);
    EXPECT_EQ(ReadWholeFile(path), bytes);
    EXPECT_EQ(ReadFilePrefix(path, 10), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10));
    EXPECT_THROW(ReadWholeFile(dir / "none"), ToolError);
}

TEST(IoErrorText, TheToolsTextsByCode) {
    EXPECT_EQ(IoErrorText(2), "File not found");
    EXPECT_EQ(IoErrorText(5), "File access denied");
    EXPECT_EQ(IoErrorText(100), "Read beyond end of file");
    EXPECT_EQ(IoErrorText(101), "Disk full");
    EXPECT_EQ(IoErrorText(32), "I/O error 32");
    EXPECT_EQ(IoErrorFromErrno(ENOSPC, "p").text(), "Disk full");
    EXPECT_EQ(IoErrorFromErrno(EMFILE, "p").text(), "Too many open files");
    EXPECT_EQ(IoErrorFromErrno(EIO, "p").text(), "I/O error 5");
}

}  // namespace
}  // namespace spriteloom
