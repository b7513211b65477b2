// The make rule of compile --deps spells every path with '/' on every system: the DEF and the
// input as the user gave them (on Windows with '\' more often than not) as well as the frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/BmpBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::RunCli;
using testing::TempDir;

// A path in the system's own spelling ('\' on Windows).
std::string Native(const fs::path& path) { return fs::path(path).make_preferred().string(); }

// As a rule names an absolute path: with '/', a drive's colon escaped ("C\:/...").
std::string RuleName(const fs::path& path) {
    std::string named = path.generic_string();
    if (const std::size_t colon = named.find(':'); colon != std::string::npos) named.insert(colon, "\\");
    return named;
}

TEST(DepsSpelling, TheDefTheInputAndTheFramesAreSpeltAlike) {
    TempDir dir;
    for (int f = 1; f <= 2; ++f)
        dir.Write("art/walk/walk" + std::to_string(f) + ".bmp", testing::BmpBytes(testing::MakeImage(8, 6, f)));
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "abs");
    const std::string frames = "art/walk/walk1.bmp \\\n  art/walk/walk2.bmp\n\nart/walk/walk1.bmp:\n\nart/walk/walk2.bmp:\n";
    struct Case {
        std::string name;
        std::vector<std::string> args;
        fs::path rule;         // the rule's file, in the folder
        std::string expected;  // its text
    };
    const Case cases[] = {
        {"given relative, in the system's spelling",
         {Native("art/walk"), "-o", Native("out/walk.def")},
         "out/walk.def.d",
         "out/walk.def: art/walk \\\n  " + frames},
        {"given absolute, in the system's spelling",
         {Native(dir / "art/walk"), "-o", Native(dir / "abs/walk.def")},
         "abs/walk.def.d",
         RuleName(dir / "abs/walk.def") + ": " + RuleName(dir / "art/walk") + " \\\n  " + frames},
        {"the DEF named by --out-dir",
         {Native("art/walk"), "--out-dir", Native("made/here")},
         "made/here/walk.def.d",
         "made/here/walk.def: art/walk \\\n  " + frames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"compile"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--deps", "--quiet"});
        const ProgramRun run = RunCli(args, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(testing::ReadText(dir.path() / c.rule), c.expected);
    }
}

}  // namespace
}  // namespace spriteloom
