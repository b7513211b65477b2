// extract on a DEF whose frame names Windows cannot hold as file names: the same safe files on
// every system, the renamed frames named in the summary, and a rebuild that is the DEF but for
// those frames' names.

#include <gtest/gtest.h>

#include <cstring>

#include "InfoExtractCli.h"
#include "compiler/DefReader.h"
#include "compiler/PortableNames.h"
#include "support/BmpBuilder.h"

namespace spriteloom::testing {
namespace {

namespace fs = std::filesystem;

TEST(ExtractPortableNames, NamesWindowsCannotHoldAreRenamedAndTheRestRebuilds) {
    TempDir dir;
    std::vector<SourceFrame> frames;
    for (int i = 0; i < 6; ++i) frames.push_back({"f" + std::to_string(i) + ".bmp", CreatureLikeImage(24, 20, 3 + i)});
    const compiler::CompileResult compiled = CompileFrames(dir / "src", {frames}, "names.def", [](model::Workspace&) {});
    ASSERT_TRUE(compiled.written);
    std::vector<std::uint8_t> bytes = ReadBytes(compiled.path);
    // As another tool may name them: device names, forbidden characters, a trailing dot.
    const char* names[] = {"CON", "a:b", "x?", "dot.", "nul.bmp.pcx", "f5.bmp.pcx"};
    for (int i = 0; i < 6; ++i) {
        std::fill_n(bytes.begin() + 784 + 16 + 13 * i, 13, 0);
        std::copy_n(names[i], std::strlen(names[i]), bytes.begin() + 784 + 16 + 13 * i);
    }
    const fs::path def = dir.Write("names.def", bytes);
    const ProgramRun run = RunCli({"extract", def.string(), (dir / "out").string()}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* line : {"  renamed:  Group 1, frame 1 \"CON\" as CON_.bmp\n",
                             "  renamed:  Group 1, frame 2 \"a:b\" as a_b.bmp\n",
                             "  renamed:  Group 1, frame 3 \"x?\" as x_.bmp\n",
                             "  renamed:  Group 1, frame 5 \"nul.bmp.pcx\" as nul_.bmp\n",
                             "Compiling the project rebuilds names.def byte for byte but for the names of the 5 "
                             "frames written under other names.\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    // dot. has no file name to come from at all: a warning says so, as for any such name.
    EXPECT_EQ(run.out.find("\"dot.\""), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("warning: 4 frame names cannot come from any file name"), std::string::npos) << run.err;

    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir / "out")) {
        files.insert(fs::relative(e.path(), dir / "out").generic_string());
        EXPECT_TRUE(compiler::IsPortableFileName(e.path().filename().string())) << e.path();
    }
    EXPECT_EQ(files, (std::set<std::string>{"CON_.bmp", "a_b.bmp", "x_.bmp", "dot.bmp", "nul_.bmp", "f5.bmp", "names.H3L"}));
    EXPECT_EQ(ReadBytes(dir / "out" / "CON_.bmp"), ReadBytes(dir / "src" / "f0.bmp"));

    // The project compiles back into the DEF; only the renamed frames' names differ.
    ASSERT_EQ(RunCli({"compile", (dir / "out" / "names.H3L").string(), "-o", (dir / "again.def").string(), "--quiet"},
                     dir.path())
                  .exitCode,
              0);
    const std::vector<std::uint8_t> again = ReadBytes(dir / "again.def");
    ASSERT_EQ(again.size(), bytes.size());
    const compiler::DefFile rebuilt = compiler::ReadDefFile(dir / "again.def");
    const std::vector<std::string> expectedNames = {"CON_.bmp.pcx", "a_b.bmp.pcx", "x_.bmp.pcx",
                                                    "dot.bmp.pcx",  "nul_.bmp.pcx", "f5.bmp.pcx"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(rebuilt.groups[0].frames[i].name, expectedNames[i]);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool inNames = i >= 784 + 16 && i < 784 + 16 + 13 * 6;
        if (!inNames && again[i] != bytes[i]) {
            ADD_FAILURE() << "the rebuilt DEF differs at byte " << i;
            break;
        }
    }
}

}  // namespace
}  // namespace spriteloom::testing
