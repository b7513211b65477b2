#include "model/FileIo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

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

// A name that is a symbolic link (a DEF linked into the game's folder, say) is written through:
// the file it points to gets the new bytes and the link stays a link, also along a chain of
// links and when the file pointed to does not exist yet.
TEST(AtomicFileWriter, WritesThroughSymbolicLinks) {
    TempDir dir;
    std::filesystem::create_directory(dir / "game");
    auto real = dir.WriteText("game/creature.def", "old");
    std::filesystem::create_symlink("game/creature.def", dir / "Temp.def");
    std::filesystem::create_symlink(dir / "Temp.def", dir / "chain.def");
    std::filesystem::create_symlink("game/new.def", dir / "dangling.def");

    WriteFileAtomically(dir / "Temp.def", std::vector<std::uint8_t>{'n', 'e', 'w'});
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Temp.def"));
    EXPECT_EQ(testing::ReadText(real), "new");

    WriteFileAtomically(dir / "chain.def", std::vector<std::uint8_t>{'t', 'w', 'o'});
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.def"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Temp.def"));
    EXPECT_EQ(testing::ReadText(real), "two");

    WriteFileAtomically(dir / "dangling.def", std::vector<std::uint8_t>{'x'});
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.def"));
    EXPECT_EQ(testing::ReadText(dir / "game" / "new.def"), "x");

    // Nothing else appears beside the links or the files.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        names.insert(entry.path().lexically_relative(dir.path()).string());
    EXPECT_EQ(names, (std::set<std::string>{"Temp.def", "chain.def", "dangling.def", "game", "game/creature.def",
                                            "game/new.def"}));
}

// A file the user may not write (made read-only to keep it) is not replaced behind their back,
// although the folder would let a new file be renamed over it.
TEST(AtomicFileWriter, LeavesAFileItMayNotWriteAsItWas) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    TempDir dir;
    auto target = dir.WriteText("kept.def", "old");
    ::chmod(target.c_str(), 0444);
    try {
        WriteFileAtomically(target, std::vector<std::uint8_t>{1, 2, 3});
        FAIL() << "a read-only file was replaced";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "File access denied");
        EXPECT_EQ(e.detail(), target.string());
    }
    EXPECT_EQ(testing::ReadText(target), "old");
    EXPECT_EQ(dir.Snapshot().size(), 1u) << "no temporary file left";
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

// Only a regular file or a new name is written: a FIFO, a device or a socket named as the output
// (or linked to by it) is refused before anything is made, and stays what it was.
TEST(AtomicFileWriter, RefusesWhatIsNoRegularFile) {
    TempDir dir;
    const auto fifo = dir / "pipe.def";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto link = dir / "link.def";
    std::filesystem::create_symlink("pipe.def", link);
    std::vector<std::filesystem::path> targets = {fifo, link};
    for (const auto& target : targets) {
        try {
            WriteFileAtomically(target, std::vector<std::uint8_t>{1, 2, 3});
            ADD_FAILURE() << target << " was written";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), "File access denied") << target;
            EXPECT_EQ(e.detail(), target.string());
        }
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, targets.size()) << "no temporary file";
}

TEST(AtomicFileWriter, RefusesADevice) {
    // A device of our own, not the system's /dev/null, which the test must not put at risk.
    if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    TempDir dir;
    const auto device = dir / "null.def";
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << std::strerror(errno);
    try {
        WriteFileAtomically(device, std::vector<std::uint8_t>{1, 2, 3});
        ADD_FAILURE() << "the device was written";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "File access denied");
        EXPECT_EQ(e.detail(), device.string());
    }
    EXPECT_TRUE(std::filesystem::is_character_file(device));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file";
}

// The DEF's records go out in gathered writes (more parts than one system call takes, empty ones
// among them), after a head left to be written last.
TEST(AtomicFileWriter, WritesGatheredPartsAndAHeadLeftForLast) {
    TempDir dir;
    const auto target = dir.WriteText("out.def", "old");
    std::vector<std::vector<std::uint8_t>> parts;
    std::vector<std::uint8_t> expected(100, 0);
    for (int i = 0; i < 3000; ++i) {
        parts.emplace_back(static_cast<std::size_t>(i % 7 == 0 ? 0 : i % 300), static_cast<std::uint8_t>(i));
        expected.insert(expected.end(), parts.back().begin(), parts.back().end());
    }
    std::vector<std::span<const std::uint8_t>> spans(parts.begin(), parts.end());
    AtomicFileWriter writer(target);
    writer.Skip(100);
    writer.Write(std::span<const std::span<const std::uint8_t>>(spans));
    writer.Write(std::string("end"));
    const std::vector<std::uint8_t> head(100, 0xAB);
    writer.WriteAt(0, head);
    writer.Commit();
    std::copy(head.begin(), head.end(), expected.begin());
    expected.insert(expected.end(), {'e', 'n', 'd'});
    EXPECT_EQ(testing::ReadBytes(target), expected);
}

// The buffer every frame of a thread is read into: page-aligned, growing without losing what
// it holds, and given up without a copy.
TEST(PageBuffer, StartsOnAPageAndKeepsItsBytesWhenItGrows) {
    PageBuffer buffer;
    buffer.Resize(10);
    for (std::size_t i = 0; i < 10; ++i) buffer.data()[i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % PageBuffer::kPage, 0u);
    const std::size_t room = buffer.capacity();
    buffer.Resize(room + 1);
    EXPECT_GT(buffer.capacity(), room);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % PageBuffer::kPage, 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.data(), buffer.data() + 10),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    const std::uint8_t* at = buffer.data();
    buffer.ReserveEmpty(100);
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.data(), at) << "room enough: the same storage";
}

// Buffers of several MiB lie on huge pages where there are some: the same bytes kept as they
// grow into that size and past it, still on a page boundary.
TEST(PageBuffer, KeepsItsBytesWhenItGrowsIntoALargeBuffer) {
    PageBuffer buffer;
    buffer.Resize(3000);
    for (std::size_t i = 0; i < 3000; ++i) buffer.data()[i] = static_cast<std::uint8_t>(i * 7);
    for (std::size_t size : {std::size_t{5} << 20, std::size_t{9} << 20}) {
        buffer.Resize(size);
        buffer.data()[size - 1] = 0xAB;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % PageBuffer::kPage, 0u);
        for (std::size_t i = 0; i < 3000; ++i) ASSERT_EQ(buffer.data()[i], static_cast<std::uint8_t>(i * 7)) << size;
    }
    EXPECT_EQ(buffer.data()[(std::size_t{5} << 20) - 1], 0xAB);
}

// The identity a file has as it is opened is the one IdentityOf gives its name: the same for a
// hard link to it, another for another file.
TEST(ReadOnlyFile, HasTheIdentityOfItsName) {
    TempDir dir;
    WriteFileAtomically(dir.path() / "a.bmp", std::vector<std::uint8_t>{1, 2, 3});
    WriteFileAtomically(dir.path() / "b.bmp", std::vector<std::uint8_t>{1, 2, 3});
    ASSERT_EQ(::link((dir.path() / "a.bmp").c_str(), (dir.path() / "a-link.bmp").c_str()), 0);
    const ReadOnlyFile a(dir.path() / "a.bmp");
    ASSERT_TRUE(a.identity());
    EXPECT_EQ(a.identity(), IdentityOf(dir.path() / "a.bmp"));
    EXPECT_EQ(ReadOnlyFile(dir.path() / "a-link.bmp").identity(), a.identity());
    EXPECT_NE(ReadOnlyFile(dir.path() / "b.bmp").identity(), a.identity());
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

// Only regular files are read: a FIFO (which would wait for a writer for ever), a device
// (/dev/zero would be read until memory runs out) and a folder are refused at once, with the
// tool's text and the path.
TEST(ReadWholeFile, RefusesEverythingButRegularFiles) {
    TempDir dir;
    const auto fifo = dir / "frame.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.bmp");
    struct Case {
        std::filesystem::path path;
        std::string text;
    };
    for (const Case& c : {Case{fifo, "File access denied"}, Case{"/dev/zero", "File access denied"},
                          Case{"/dev/null", "File access denied"}, Case{dir / "folder.bmp", "File access denied"}}) {
        for (auto read : {+[](const std::filesystem::path& p) { ReadWholeFile(p); },
                          +[](const std::filesystem::path& p) { ReadFilePrefix(p, 64); }}) {
            try {
                read(c.path);
                ADD_FAILURE() << c.path << " was read";
            } catch (const ToolError& e) {
                EXPECT_EQ(e.text(), c.text) << c.path;
                EXPECT_EQ(e.detail(), c.path.string());
            }
        }
    }
}

// A new file gets the permissions every other program's new file gets (0666 less the umask),
// and writing one leaves the process's umask alone.
TEST(AtomicFileWriter, ANewFileFollowsTheUmask) {
    TempDir dir;
    const mode_t before = ::umask(027);
    WriteFileAtomically(dir / "new.def", std::vector<std::uint8_t>{1});
    const mode_t during = ::umask(before);
    EXPECT_EQ(during, 027u);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "new.def").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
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
    EXPECT_EQ(IoErrorFromErrno(ELOOP, "p").text(), "Too many levels of symbolic links");
}

TEST(IoErrorText, ALoopOfLinksReadAsAFrameSaysSoWithThePath) {
    testing::TempDir dir;
    const std::filesystem::path loop = dir / "walk.bmp";
    std::filesystem::create_symlink("walk.bmp", loop);
    try {
        ReadWholeFile(loop);
        ADD_FAILURE() << "read";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "Too many levels of symbolic links");
        EXPECT_EQ(e.detail(), loop.string());
    }
}

}  // namespace
}  // namespace spriteloom
