// spriteloom-cli compile on projects whose settings or list cannot be compiled, and on projects
// that are too large or endless: exit 1, one message naming the project (and the line and the
// setting where there is one), the user's text quoted short, and nothing written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BmpBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

using testing::ProgramRun;
using testing::TempDir;

// Runs `input | spriteloom-cli ARGS` in the folder (stdin the null device when `input` is
// empty), stopped after 60 s should it hang.
ProgramRun Cli(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = {}) {
    const std::string pipe = input.empty() ? "" : input + " | ";
    return testing::RunShell(pipe + "timeout 60 " + testing::CliCommandLine(args), dir.path());
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

std::vector<std::string> Header() {
    return {"0", "2", "Temp.def", "FALSE", "FALSE", "FALSE", "0", "0", "", "-1",
            "FALSE", "FALSE", "FALSE", "Auto", "Auto"};
}

TEST(CompileProjectMessages, NameTheProjectTheLineAndTheSettingAndWriteNothing) {
    TempDir dir;
    const std::string a = dir.Write("a.bmp", testing::BmpBytes(testing::MakeImage(6, 4, 9))).string();
    const std::string project = (dir / "proj.h3l").string();
    auto header = [](std::initializer_list<std::pair<int, const char*>> lines) {
        auto h = Header();
        for (const auto& [line, text] : lines) h[static_cast<std::size_t>(line - 1)] = text;
        return h;
    };
    auto with = [](std::vector<std::string> h, const std::vector<std::string>& frames) {
        h.insert(h.end(), frames.begin(), frames.end());
        return h;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // a whole line of stderr
    };
    const Case cases[] = {
        {"an X offset past 32 bits", Lines(with(header({{12, "TRUE"}, {14, "99999999999"}}), {a + "  0+"})),
         "spriteloom-cli compile: '99999999999' is not a valid integer value (\"X:\", the absolute X offset, "
         "line 14): " + project},
        {"a separator first", Lines(with(Header(), {"  0+", a + "  1+"})),
         "spriteloom-cli compile: The frame list begins with a separator (entry 1, line 16): every group needs at "
         "least one frame: " + project},
        {"no DEF type", Lines(with(header({{2, "10"}}), {a + "  0+"})),
         "spriteloom-cli compile: the project selects no DEF type (\"Formats\", line 2); nothing written: " + project},
        {"no DEF type and no encoding", Lines(with(header({{1, "-1"}, {2, "-1"}}), {a + "  0+"})),
         "spriteloom-cli compile: the project selects no DEF type (\"Formats\", line 2) and no frame encoding "
         "(\"Type\", line 1); nothing written: " + project},
        {"more lines than a project may have", std::string(1'000'001, '\n'),
         "spriteloom-cli compile: the file has more than 1000000 lines, more than a project may have; nothing "
         "compiled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.WriteText("proj.h3l", c.text);
        dir.WriteText("mine.def", "the previous DEF");
        const auto before = dir.Snapshot();
        const ProgramRun run = Cli(dir, {"compile", "proj.h3l", "-o", "mine.def"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(("\n" + run.err).find("\n" + c.message + "\n"), std::string::npos) << run.err;
        EXPECT_EQ(dir.Snapshot(), before) << "nothing written, the previous DEF kept";
    }
}

// A frame line of 5 MB that names no file: the message quotes it cut short.
TEST(CompileProjectMessages, AHugeFrameLineIsQuotedCutShort) {
    TempDir dir;
    std::vector<std::string> lines = Header();
    lines.push_back(std::string(5'000'000, 'x') + "  0+");
    dir.WriteText("proj.h3l", Lines(lines));
    const auto before = dir.Snapshot();
    const ProgramRun run = Cli(dir, {"compile", "proj.h3l"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_LT(run.err.size(), 1500u) << run.err.substr(0, 2000);
    EXPECT_TRUE(run.err.starts_with("spriteloom-cli compile: Invalid filename: " + dir.path().string() + "/xxx"))
        << run.err.substr(0, 200);
    EXPECT_NE(run.err.find("bytes cut ...]xxx"), std::string::npos) << run.err;
    EXPECT_EQ(dir.Snapshot(), before);
}

// `yes a.bmp | spriteloom-cli compile /dev/stdin`: refused at once, not read until memory runs
// out, with a message that says why.
TEST(CompileProjectMessages, AnEndlessProjectFromAPipeIsRefusedAtOnce) {
    TempDir dir;
    dir.Write("a.bmp", testing::BmpBytes(testing::MakeImage(6, 4, 9)));
    dir.WriteText("mine.def", "the previous DEF");
    const auto before = dir.Snapshot();
    const ProgramRun run = Cli(dir, {"compile", "/dev/stdin", "-o", (dir / "mine.def").string()}, "yes a.bmp");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "spriteloom-cli compile: Error read from H3l file: /dev/stdin\n"
              "spriteloom-cli compile: File access denied (a pipe; a project is read from a regular file only); "
              "nothing compiled\n");
    EXPECT_EQ(dir.Snapshot(), before);
}

}  // namespace
}  // namespace spriteloom
