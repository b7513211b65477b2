// What the file functions do on Windows, where they differ from Linux in the system's calls:
// binary reads, replacing a file that exists, devices, read-only files, files held open by
// another program, names beyond ASCII.
#include <windows.h>

#include <gtest/gtest.h>

#include "model/FileIo.h"
#include "model/ToolError.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

// Gives only the text. The fallback matches no text expected here, so a call that wrongly succeeds
// fails the comparison; other exceptions pass through.
std::string FailureText(const std::function<void()>& run) {
    try {
        run();
    } catch (const ToolError& e) {
        return e.text();
    }
    return "(no failure)";
}

TEST(FileIoWindows, ReadsAndWritesEveryByteAsItIs) {
    TempDir dir;
    // CR LF, a lone LF and Ctrl-Z, which a file opened as text would turn or stop at.
    const std::vector<std::uint8_t> bytes{'B', 'M', '\r', '\n', '\n', 0x1A, 0, '\r', 0xFF};
    WriteFileAtomically(dir / "frame.bmp", bytes);
    // Read first by the tests' own helper: a change made in writing and undone in reading would
    // otherwise go unseen.
    EXPECT_EQ(testing::ReadBytes(dir / "frame.bmp"), bytes);
    EXPECT_EQ(ReadWholeFile(dir / "frame.bmp"), bytes);
    // The prefix ends in CR LF. Read as text, the pair would become one LF and the next LF would
    // be taken too.
    EXPECT_EQ(ReadFilePrefix(dir / "frame.bmp", 4), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4));
}

TEST(FileIoWindows, ReplacesAFileThatExistsEveryTime) {
    TempDir dir;
    // The first round makes the file; the next two find it there, where the C library's rename on
    // Windows would fail.
    for (std::uint8_t round = 1; round <= 3; ++round) WriteFileAtomically(dir / "Temp.def", Bytes{round, round});
    EXPECT_EQ(testing::ReadBytes(dir / "Temp.def"), (std::vector<std::uint8_t>{3, 3}));
    EXPECT_EQ(dir.Snapshot().size(), 1u) << "no temporary file left";
}

TEST(FileIoWindows, NamesBeyondAsciiAreFound) {
    TempDir dir;
    // Cyrillic and a Latin umlaut in one name: no single-byte Windows code page has both, so a
    // detour through narrow strings would lose letters.
    const std::filesystem::path name = dir.path() / L"\u041A\u0440\u0430\u043A\u0435\u043D \u00E4.def";
    WriteFileAtomically(name, Bytes{7});
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{7}));
}

TEST(FileIoWindows, OnlyRegularFilesAreRead) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.bmp");
    EXPECT_EQ(FailureText([&] { ReadWholeFile(dir / "folder.bmp"); }), "File access denied");
    // NUL names a device, not a file in the current folder, and can be opened without error, so
    // its kind has to be looked at.
    EXPECT_EQ(FailureText([] { ReadWholeFile("NUL"); }), "File access denied") << "a device";
    EXPECT_EQ(FailureText([&] { ReadWholeFile(dir / "missing.bmp"); }), "File not found");
    EXPECT_EQ(FailureText([] { WriteFileAtomically("NUL", Bytes{1}); }), "File access denied") << "never replaced";
}

TEST(FileIoWindows, AReadOnlyFileReadsAtAnyOffset) {
    TempDir dir;
    std::vector<std::uint8_t> bytes(70000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13);
    const auto path = dir.Write("frame.bmp", bytes);
    ReadOnlyFile file(path);
    EXPECT_EQ(file.size(), bytes.size());
    std::vector<std::uint8_t> part(100);
    // Starts six bytes below 65536 and reads across it.
    EXPECT_EQ(file.ReadAt(65530, part.data(), part.size()), 100u);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), bytes.begin() + 65530));
    // 70000 - 69990 leaves 10 bytes of the 100 asked for.
    EXPECT_EQ(file.ReadAt(69990, part.data(), part.size()), 10u) << "fewer where the file ends";
    // A read wholly past the end is an empty one, not a failure.
    EXPECT_EQ(file.ReadAt(80000, part.data(), part.size()), 0u);
}

TEST(FileIoWindows, AReadOnlyFileStaysAsItWas) {
    TempDir dir;
    const auto target = dir.WriteText("locked.def", "old");
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
    // The attribute on the target itself has to stop the write, although the folder would take a
    // new file.
    EXPECT_EQ(FailureText([&] { WriteFileAtomically(target, Bytes{1, 2}); }), "File access denied");
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(testing::ReadText(target), "old");
    EXPECT_EQ(dir.Snapshot().size(), 1u);
}

// The game or an editor may hold the DEF open, sharing it for reading only.
TEST(FileIoWindows, AFileHeldOpenByAnotherProgramIsNamedAsSuch) {
    TempDir dir;
    const auto target = dir.WriteText("creature.def", "old");
    // With neither FILE_SHARE_WRITE nor FILE_SHARE_DELETE in the share mode, Windows lets nobody
    // write or replace the file while this handle is open.
    HANDLE held = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::string detail;
    const std::string text = FailureText([&] {
        try {
            WriteFileAtomically(target, Bytes{1, 2});
        } catch (const ToolError& e) {
            detail = e.detail();
            // Passed on so that FailureText still gets the error, after its detail has been kept.
            throw;
        }
    });
    ::CloseHandle(held);
    EXPECT_EQ(text, "The file is open in another program and cannot be replaced; close it there and try again");
    EXPECT_EQ(detail, target.string());
    EXPECT_EQ(testing::ReadText(target), "old");
    EXPECT_EQ(dir.Snapshot().size(), 1u) << "no temporary file left";
}

}  // namespace
}  // namespace spriteloom
