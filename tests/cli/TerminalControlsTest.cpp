// What the command line prints of the user's bytes cannot drive the terminal: a path that holds
// a C1 control (0x9B opens a control sequence as ESC [ does), as a byte or as UTF-8, is printed
// escaped in the message that names it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom::testing {
namespace {

TEST(CliTerminalControls, AC1ControlInAPathIsPrintedEscaped) {
    TempDir dir;
    struct Case {
        std::string name, shown;
    };
    std::vector<Case> cases = {{"b\xc2\x9b" "2J.h3l", "b\\xc2\\x9b2J.h3l"}, {"c\xc2\x85" ".h3l", "c\\xc2\\x85.h3l"}};
#ifndef _WIN32
    // Arguments are UTF-8 on Windows; elsewhere any bytes.
    cases.push_back({"a\x9b" "2J.h3l", "a\\x9b2J.h3l"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const ProgramRun run = RunCli({"compile", c.name}, dir.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("File not found"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\x9b'), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\x85'), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace spriteloom::testing
