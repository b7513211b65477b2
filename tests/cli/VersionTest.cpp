// spriteloom-cli --version: answered before the commands are set up, the same text as the parser
// gives when more follows, and a failure when the text does not arrive.
#include <gtest/gtest.h>

#include "support/RunProgram.h"

namespace spriteloom {
namespace {

using testing::RunCli;

TEST(CliVersion, AloneOrWithMoreAfterItPrintsTheSameLine) {
    const std::string line = "spriteloom-cli " SPRITELOOM_VERSION "\n";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--version"}, {"--version", "compile"}, {"--version", "--quiet"}}) {
        SCOPED_TRACE(args.back());
        const testing::ProgramRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, line);
        EXPECT_EQ(run.err, "");
    }
    // Only the flag itself: a command's --version or a misspelling is the parser's to refuse.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--versio"}, {"compile", "--version"}}) {
        SCOPED_TRACE(args.back());
        const testing::ProgramRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
    }
}

TEST(CliVersion, ALineThatDoesNotArriveIsExitStatus1) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const testing::ProgramRun run = testing::RunShell(testing::CliCommandLine({"--version"}) + " > /dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "spriteloom-cli: Disk full: standard output\n");
}

}  // namespace
}  // namespace spriteloom
