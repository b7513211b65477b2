// `info` in little memory: a DEF whose frames share one record lists many frames for the bytes
// it takes (17 a frame), and the text of each is far longer. The output is written in pieces,
// so that memory stays with the index however much text the frames make.

#include "cli/InfoExtractCli.h"
#include "faults/FaultFixture.h"
#include "support/RunProgram.h"

namespace spriteloom::faults {
namespace {

using testing::ProgramRun;

// The command line run with its address space limited to `bytes` (as prlimit --as sets it),
// its standard output into `out`.
ProgramRun RunWithin(std::uint64_t bytes, const std::vector<std::string>& args, const fs::path& out) {
    return testing::RunShell("prlimit --as=" + std::to_string(bytes) + " " + testing::CliCommandLine(args) + " > '" +
                             out.string() + "'");
}

constexpr std::uint64_t kCap = 100ull << 20;

TEST(InfoMemory, ADefOfManyFramesSharingOneRecordIsListedWhole) {
    if (std::system("command -v prlimit >/dev/null") != 0) GTEST_SKIP() << "prlimit is not installed";
    testing::TempDir dir;
    // Under a sanitizer the program reserves more address space than any cap leaves.
    if (RunWithin(kCap, {"--version"}, dir / "version.txt").exitCode != 0)
        GTEST_SKIP() << "the program does not start in 100 MiB";
    // 500,000 frames in 8.5 MB: their JSON takes about 100 MB, more than the cap.
    constexpr int kFrames = 500'000;
    testing::RecordGroup group;
    group.id = 3;
    for (int i = 0; i < kFrames; ++i) {
        testing::RecordFrame frame{"f" + std::to_string(i) + ".pcx", {}, i == 0 ? -1 : 0};
        if (i == 0) frame.record = testing::SharedRowRecord(4, 2, 4, 2, 1);
        group.frames.push_back(std::move(frame));
    }
    const fs::path def = dir.Write("many.def", testing::DefOfRecords({group}, 4, 2));
    struct Form {
        const char* flag;
        std::string first;  // the first frame's line, and the last one's
        std::string last;
        std::string end;  // the output's last bytes
    };
    const Form forms[] = {
        {"", "\n      1  f0.pcx ", "\n  500000  f499999.pcx ", "\n"},
        {"--json", "\n      {\"name\": \"f0.pcx\", ", "\n      {\"name\": \"f499999.pcx\", ", "}\n    ]}\n  ]\n}\n"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.flag);
        std::vector<std::string> args{"info", def.string()};
        if (*form.flag) args.insert(args.begin() + 1, form.flag);
        const fs::path out = dir / "info.txt";
        const ProgramRun run = RunWithin(kCap, args, out);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string text = testing::ReadText(out);
        EXPECT_NE(text.find(form.first), std::string::npos);
        EXPECT_NE(text.find(form.last), std::string::npos);
        ASSERT_GE(text.size(), form.end.size());
        EXPECT_EQ(text.substr(text.size() - form.end.size()), form.end);
        // One line for each frame, none lost or written twice between the pieces.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
                  std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.find(form.first)) + 1, '\n') +
                      kFrames + (*form.flag ? 3 : 0));
    }
}

}  // namespace
}  // namespace spriteloom::faults
