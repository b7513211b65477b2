// Outputs and frames named wrongly on the command line: each refused with a message that says
// what is there (or is not), and nothing written.

#include "faults/FaultFixture.h"
#include "support/RunProgram.h"

namespace spriteloom::faults {
namespace {

using testing::ProgramRun;

// Failed checks stream the whole of the run's error text, so a plain yes or no is enough here.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The art folder holds two good frames, so a refused compile comes from the output name or the
// extra frame a test adds. GoogleTest builds a new fixture for each test, so nothing one test
// leaves behind reaches another.
class OutputNames : public ::testing::Test {
protected:
    OutputNames() {
        for (int i = 1; i <= 2; ++i)
            dir.Write("art/walk" + std::to_string(i) + ".bmp", testing::BmpBytes(testing::CreatureLikeImage(12, 10, i)));
    }

    testing::TempDir dir;
};

TEST_F(OutputNames, EachIsRefusedSayingWhatIsThere) {
    fs::create_symlink("gone", dir / "dangling");
    // The link's target is its own name, resolved in the link's own folder, so following it never
    // arrives anywhere.
    fs::create_symlink("looped", dir / "looped");
    dir.WriteText("plain", "a file");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        // An empty folder name is not "no folder given".
        {{"compile", "art", "--out-dir", ""}, "--out-dir: is empty: name a folder (. for this one)"},
        {{"compile", "art", "--out-dir", "dangling"},
         "--out-dir: is a link to gone, which does not exist, not a folder: dangling"},
        {{"compile", "art", "--out-dir", "looped"}, "--out-dir: is a loop of links, not a folder: looped"},
        {{"compile", "art", "--out-dir", "plain"}, "--out-dir: is a file, not a folder: plain"},
        {{"compile", "art", "-o", "nosuch/dir/a.def"},
         "spriteloom-cli compile: The folder of the DEF file does not exist: " + (dir / "nosuch/dir").string()},
    };
    // The names of the test's folder, links not followed.
    const auto names = [&] {
        // The iterator lists links without entering them, and its order is unspecified, hence the
        // sort before lists are compared.
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto before = names();
    for (const Case& c : cases) {
        const ProgramRun run = testing::RunCli(c.args, dir.path());
        EXPECT_NE(run.exitCode, 0) << c.args.back();
        EXPECT_TRUE(Contains(run.err, c.says)) << run.err;
        EXPECT_EQ(names(), before) << c.args.back();
    }
    // The list of names would not show a link replaced by a file of the same name, so the link's
    // target is read back as well.
    EXPECT_EQ(fs::read_symlink(dir / "dangling"), "gone");
}

TEST_F(OutputNames, APreviewIntoAMissingFolderSaysTheFolderIsMissing) {
    // The preview needs a readable DEF, so that the missing GIF folder is the only thing left to
    // complain about.
    ASSERT_EQ(testing::RunCli({"compile", "art", "-o", "a.def"}, dir.path()).exitCode, 0);
    const ProgramRun run = testing::RunCli({"preview", "a.def", "-o", "nosuch/dir/x.gif"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "spriteloom-cli preview: The folder of the GIF file does not exist: " + (dir / "nosuch/dir").string() + "\n");
}

TEST_F(OutputNames, AStandardOutputThatIsAPipeCannotTakeADef) {
    // The shell reports the exit code of cat, not of the tool, so the test judges by the error
    // text and by what came through the pipe.
    const ProgramRun run =
        testing::RunShell(testing::CliCommandLine({"compile", "art", "-o", "/dev/stdout"}) + " | cat", dir.path());
    EXPECT_TRUE(run.out.empty()) << run.out.size() << " bytes on the pipe";
    EXPECT_TRUE(Contains(run.err, "spriteloom-cli compile: File access denied (a pipe, which cannot take a file "
                                  "written beside its name and renamed over it; name a file): /dev/stdout"))
        << run.err;
}

TEST_F(OutputNames, ALoopOfLinksAsAFrameSaysSoWithItsPath) {
    fs::create_symlink("walk3.bmp", dir / "art/walk3.bmp");
    const ProgramRun run = testing::RunCli({"compile", "art", "-o", "a.def"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "Too many levels of symbolic links: " + (dir / "art/walk3.bmp").string())) << run.err;
    // The two good frames beside the loop must not end up in a partial DEF.
    EXPECT_FALSE(fs::exists(dir / "a.def"));
}

}  // namespace
}  // namespace spriteloom::faults
