// `spriteloom [FILE]`: what the command line of the window asks for, and the program's answer
// before any window (help and version on standard output, a wrong command line exit 2).
#include "app/StartArguments.h"

#include <gtest/gtest.h>

#include "support/RunProgram.h"

namespace spriteloom::app {
namespace {

using Action = StartArguments::Action;

struct Case {
    const char* name;
    std::vector<std::string> args;
    Action action;
    std::string file;      // for Window
    std::string inText;    // for the others: a part of the text
};

class StartArgumentsTest : public ::testing::TestWithParam<Case> {};

TEST_P(StartArgumentsTest, AfterQtHasTakenItsOptions) {
    const Case& c = GetParam();
    const StartArguments start = ParseStartArguments(c.args, true);
    EXPECT_EQ(start.action, c.action);
    EXPECT_EQ(start.file, c.file);
    EXPECT_NE(start.text.find(c.inText), std::string::npos) << start.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartArgumentsTest,
    ::testing::Values(
        Case{"Nothing", {}, Action::Window, "", ""},
        Case{"AProject", {"/m/knight.h3l"}, Action::Window, "/m/knight.h3l", ""},
        Case{"ADef", {"knight.def"}, Action::Window, "knight.def", ""},
        Case{"AFileAfterTheEndOfOptions", {"--", "-odd.h3l"}, Action::Window, "-odd.h3l", ""},
        Case{"ALoneDashIsAFile", {"-"}, Action::Window, "-", ""},
        Case{"Help", {"--help"}, Action::Help, "", "Usage: spriteloom [PROJECT.h3l"},
        Case{"ShortHelpAfterAFile", {"a.h3l", "-h"}, Action::Help, "", "--version"},
        Case{"Version", {"--version"}, Action::Version, "", "spriteloom " SPRITELOOM_VERSION "\n"},
        Case{"HelpAfterTheEndOfOptionsIsAFile", {"--", "--help"}, Action::Window, "--help", ""},
        Case{"AnUnknownOption", {"-x"}, Action::Usage, "", "spriteloom: unknown option -x\n"},
        // The user's bytes reach the terminal escaped.
        Case{"AnOptionWithAnEscape", {"--\x1b]0;title\x07"}, Action::Usage, "", "unknown option --\\x1b]0;title\\x07\n"},
        Case{"TwoFiles", {"a.h3l", "b.h3l"}, Action::Usage, "", "one file at a time"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Before Qt has started, its own options are still there: only help and version are looked for.
TEST(StartArgumentsBeforeQt, QtsOptionsAreLeftForQt) {
    EXPECT_EQ(ParseStartArguments({"-platform", "offscreen", "a.h3l"}, false).action, Action::Window);
    EXPECT_EQ(ParseStartArguments({"-platform", "offscreen", "--help"}, false).action, Action::Help);
}

// The program answers these before it opens a window.
TEST(StartArgumentsProgram, HelpVersionAndAWrongCommandLine) {
    const testing::ProgramRun help = testing::RunProgram(SPRITELOOM_GUI_PATH, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: spriteloom [PROJECT.h3l | ANIMATION.json | FILE.def]\n", 0), 0u) << help.out;
    // Every kind of input the window opens is named.
    for (const char* kind : {"SHEET.json", "FILE.aseprite", "FILE.ase", "FOLDER", "sprite sheet's JSON", "layered animation file"})
        EXPECT_NE(help.out.find(kind), std::string::npos) << kind;
    EXPECT_EQ(help.err, "");

    const testing::ProgramRun version = testing::RunProgram(SPRITELOOM_GUI_PATH, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "spriteloom " SPRITELOOM_VERSION "\n");

    const testing::ProgramRun wrong = testing::RunProgram(SPRITELOOM_GUI_PATH, {"--frames"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find("spriteloom: unknown option --frames\nRun with --help for more information.\n"),
              std::string::npos)
        << wrong.err;
}

}  // namespace
}  // namespace spriteloom::app
