// A file the window cannot load, whatever the failure (running out of memory among them), is
// reported and the window stays: the program given such a file on its command line is still
// running a moment later, not ended by an uncaught exception.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

namespace fs = std::filesystem;

// A file of `size` bytes that holds `head` and zeros after it, taking no room on the disk.
fs::path SparseFile(const fs::path& path, const std::string& head, std::uint64_t size) {
    {
        std::ofstream out(path, std::ios::binary);
        out << head;
    }
    fs::resize_file(path, size);
    return path;
}

std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

TEST(LoadFailureWindow, AFileThatCannotBeLoadedLeavesTheWindowRunning) {
    const std::string cap = "prlimit --as=" + std::to_string(std::uint64_t{1536} << 20) + " ";
    if (std::system("command -v prlimit >/dev/null") != 0) GTEST_SKIP() << "prlimit is not installed";
    if (testing::RunShell(cap + testing::ShellQuoted(SPRITELOOM_GUI_PATH) + " --version").exitCode != 0)
        GTEST_SKIP() << "the program does not start in 1.5 GiB (a sanitizer build)";
    testing::TempDir dir;
    const std::uint64_t eightGiB = std::uint64_t{8} << 30;
    // A DEF whose one group claims 400 million frames, which its 8 GiB could hold: its index
    // alone is more than the memory left (the viewer opens it).
    std::string defHead = Le32(0x42) + Le32(10) + Le32(10) + Le32(1) + std::string(768, '\0');
    defHead += Le32(0) + Le32(400000000) + Le32(0) + Le32(0);
    const fs::path files[] = {
        SparseFile(dir / "big.json", "", eightGiB),
        SparseFile(dir / "huge.def", defHead, eightGiB),
        SparseFile(dir / "big.h3l", "", eightGiB),
    };
    // All at once; the message box waits for an answer, so each program still runs when its time
    // is up (status 124).
    std::string command;
    for (const fs::path& file : files) {
        const std::string out = testing::ShellQuoted(file.string() + ".out");
        command += "(QT_QPA_PLATFORM=offscreen timeout 3 " + cap + testing::ShellQuoted(SPRITELOOM_GUI_PATH) + " " +
                   testing::ShellQuoted(file.string()) + " 2>" + out + "; echo $? >>" + out + ") & ";
    }
    testing::RunShell(command + "wait");
    for (const fs::path& file : files) {
        const std::string out = testing::ReadText(file.string() + ".out");
        EXPECT_TRUE(out == "124\n" || out.ends_with("\n124\n")) << file.filename() << ": " << out;
        EXPECT_EQ(out.find("terminate called"), std::string::npos) << out;
    }
}

}  // namespace
}  // namespace spriteloom
