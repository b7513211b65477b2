/*
 * Runs the compile command as a separate program on projects built in a temporary folder and
 * checks its exit code, its two output streams and the files it leaves. Most tests share a fixture
 * that fills a workspace; a test changes that workspace or the frame files as needed, saves the
 * project and then runs the tool. Exit code 1 stands for a compile that failed, 2 for wrong
 * arguments. Failing runs are also checked for leaving no DEF behind. One test needs a
 * pseudo-terminal and is built only outside Windows, hence the guarded headers.
 */
#ifndef _WIN32
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model/Workspace.h"
#include "projects/DefList.h"
#include "support/BmpBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

using testing::ProgramRun;
using testing::RunCli;
using testing::TempDir;

// The files in the folder.
std::vector<std::string> Files(const TempDir& dir) {
    std::vector<std::string> names;
    // Names only: a file whose bytes changed goes unnoticed here, so callers that care compare the
    // content themselves.
    for (const auto& [name, bytes] : dir.Snapshot()) names.push_back(name);
    return names;
}

// The constructor only fills the workspace and writes the bitmaps. No project file exists until
// Save() runs, so a test can still change settings first; changes made after Save() do not reach
// the tool.
class CompileCommand : public ::testing::Test {
protected:
    // A project of two groups (3 and 2 frames, ids 4 and 9) saved by the tool's own saver.
    CompileCommand() {
        workspace.Start(dir.path());
        for (int i = 0; i < 5; ++i) {
            frames.push_back(dir.Write("art/f" + std::to_string(i) + ".bmp",
                                       testing::BmpBytes(testing::CreatureLikeImage(24, 20, i + 1)))
                                 .string());
            workspace.frames.Append(frames.back());
            // The separator after the third frame is what splits the five into groups of 3 and 2.
            if (i == 2) workspace.frames.AddSeparator();
        }
        workspace.groupIds[0] = 4;
        workspace.groupIds[1] = 9;
        workspace.settings.SetItemIndex(model::Combo::MonsterType, model::MonsterTypeCustom);
    }

    // Writes proj.h3l and returns its path. The result of the saver is dereferenced unchecked, so
    // call it only with a workspace that can be saved.
    std::string Save() { return projects::SaveDefList(workspace, dir / "proj.h3l")->string(); }

    // Declared first so that it is destroyed last: the folder outlives the workspace that was
    // started in it.
    TempDir dir;
    model::Workspace workspace;
    std::vector<std::string> frames;
};

TEST_F(CompileCommand, CompilesBesideTheProjectAndPrintsWhatItWrote) {
    std::string project = Save();
    ProgramRun run = RunCli({"compile", "proj.h3l"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto def = dir / "Temp.def";
    ASSERT_TRUE(std::filesystem::exists(def));
    // The whole text is compared, so any added line fails. The groups are numbered by position
    // from 1, while the ids are the ones set in the fixture.
    EXPECT_EQ(run.out, "wrote " + def.string() + " (" + std::to_string(std::filesystem::file_size(def)) +
                           " bytes)\nDEF type $47, frame size 24 x 20, 2 groups\n"
                           "  group 1: id 4, 3 frames\n  group 2: id 9, 2 frames\n");
    EXPECT_EQ(run.err, "") << "no progress bar when stderr is no terminal";
}

TEST_F(CompileCommand, OutputAndBmpFolderAndJobs) {
    Save();
    // The frames move; the project still names the old folder.
    std::filesystem::rename(dir / "art", dir / "moved");
    // The output folder is not created on demand; the same command succeeds once out/ exists.
    ProgramRun run =
        RunCli({"compile", "proj.h3l", "-o", "out/one.def", "--bmp-folder", "moved", "--jobs", "1"}, dir.path());
    EXPECT_EQ(run.exitCode, 1) << "out/ does not exist";
    EXPECT_NE(run.err.find("The folder of the DEF file does not exist: " + (dir / "out").string()), std::string::npos)
        << run.err;

    std::filesystem::create_directory(dir / "out");
    run = RunCli({"compile", "proj.h3l", "-o", "out/one.def", "--bmp-folder", "moved", "--jobs", "1"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("wrote " + (dir / "out/one.def").string()), std::string::npos);
    // Differs from the run before in three ways that must not change the bytes: an absolute folder
    // with a trailing slash, three jobs instead of one, and no printing.
    run = RunCli({"compile", "proj.h3l", "-o", "out/three.def", "--bmp-folder", (dir / "moved/").string(), "--jobs",
                  "3", "--quiet"},
                 dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(testing::ReadBytes(dir / "out" / "three.def"), testing::ReadBytes(dir / "out" / "one.def"));
    // With -o the default name beside the project must stay unused.
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));
}

TEST_F(CompileCommand, OldFormat) {
    std::string text;
    // The old format has no header, just one path per line. The "  3+" after the last path closes
    // the group and gives it id 3, so all five frames land in one group.
    for (int i = 0; i < 5; ++i) text += frames[i] + (i == 4 ? "  3+" : "") + "\r\n";
    dir.WriteText("old.h3l", text);
    ProgramRun run = RunCli({"compile", "old.h3l", "--old-format"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("1 group\n  group 1: id 3, 5 frames\n"), std::string::npos) << run.out;

    // Clears the DEF of the successful run; otherwise the last check would find it and fail.
    std::filesystem::remove(dir / "Temp.def");
    run = RunCli({"compile", "old.h3l"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Error read from H3l file"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));
}

// Every failure exits 1 with the tool's message and the path on stderr, and writes nothing:
// neither a new file nor a change to a DEF that was there.
TEST_F(CompileCommand, FailuresWriteNothing) {
    std::string project = Save();
    std::string good = testing::ReadText(project);
    // Splits the saved project at each CRLF, dropping the line ends, so single lines can be
    // damaged and joined again.
    auto lines = [&] {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = good.find("\r\n", start)) != std::string::npos; start = end + 2)
            out.push_back(good.substr(start, end - start));
        return out;
    }();
    auto join = [](const std::vector<std::string>& ls) {
        std::string t;
        for (const auto& l : ls) t += l + "\r\n";
        return t;
    };
    struct Case {
        const char* name;
        std::string text;      // the project; empty: no project file at all
        std::string expected;  // on stderr
    };
    // Indices count from 0: the header takes 0 to 14, the frames 15 to 19. So 15 is the first
    // frame and 17 the last of the first group. A change in the saver's header length shifts all
    // of these.
    auto missingLater = lines;
    missingLater[17] = (dir / "art" / "gone.bmp").string();
    auto missingFirst = lines;
    missingFirst[15] = (dir / "art" / "gone.bmp").string();
    auto badHeader = lines;
    badHeader[1] = "Formats";
    auto badId = lines;
    badId[19] = lines[19].substr(0, lines[19].size() - 3) + "x9+";
    const Case cases[] = {
        {"missing project", "", "Error read from H3l file: " + (dir / "proj.h3l").string()},
        {"missing later frame", join(missingLater), "File not found: " + (dir / "art" / "gone.bmp").string()},
        {"missing first frame", join(missingFirst), "File not found: " + (dir / "art" / "gone.bmp").string()},
        {"bad header", join(badHeader), "line 2: 'Formats' is not a valid integer value"},
        {"bad id after a loaded group", join(badId), "line 20: ' x9' is not a valid integer value"},
        {"header only", join(std::vector<std::string>(lines.begin(), lines.begin() + 15)), "holds no frame line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(project);
        if (!c.text.empty()) dir.WriteText("proj.h3l", c.text);
        // Each case runs twice, first with the default output and then over an existing DEF that
        // must survive.
        for (const char* out : {"", "mine.def"}) {
            auto before = Files(dir);
            std::vector<std::string> args{"compile", "proj.h3l"};
            if (*out) {
                dir.WriteText(out, "previous DEF");
                // Listed again because mine.def has just been added; the earlier list would lack
                // it in the first case.
                before = Files(dir);
                args.insert(args.end(), {"-o", out});
            }
            ProgramRun run = RunCli(args, dir.path());
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(Files(dir), before) << "nothing written";
            if (*out) {
                // The name list cannot show an overwritten file, so the old content is read back.
                EXPECT_EQ(testing::ReadText(dir / out), "previous DEF");
            }
        }
    }
}

// Projects made on Windows name their frames "C:\...\f0.bmp": a missing frame of that kind
// points the user at --bmp-folder, which finds them; other missing frames get no such hint.
TEST_F(CompileCommand, AMissingWindowsPathSuggestsBmpFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows paths are the system's own there";
#endif
    std::string text = testing::ReadText(Save());
    for (int i = 0; i < 5; ++i) {
        const std::string from = (dir / "art" / ("f" + std::to_string(i) + ".bmp")).string();
        text.replace(text.find(from), from.size(), "C:\\Mods\\art\\f" + std::to_string(i) + ".bmp");
    }
    dir.WriteText("win.h3l", text);
    ProgramRun run = RunCli({"compile", "win.h3l"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    // Outside Windows a backslash is an ordinary character, so the whole Windows path counts as
    // one relative name and is looked up in the project's folder.
    EXPECT_NE(run.err.find("File not found: " + (dir / "C:\\Mods\\art\\f0.bmp").string()), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("--bmp-folder"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));

    // The same project now compiles, which takes cutting the name at its backslashes:
    // C:\Mods\art\f0.bmp is found as art/f0.bmp.
    run = RunCli({"compile", "win.h3l", "--bmp-folder", "art"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;

    std::filesystem::remove(dir / "art" / "f3.bmp");
    run = RunCli({"compile", "win.h3l", "--bmp-folder", "art"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("File not found: " + (dir / "art" / "f3.bmp").string()), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("--bmp-folder"), std::string::npos) << "the folder was given: " << run.err;
}

TEST_F(CompileCommand, PaletteQuestionIsCancelledUnlessYes) {
    auto odd = testing::CreatureLikeImage(24, 20, 7);
    // One frame gets an all-zero palette that differs from the others. The check is switched on
    // before Save() so that the project carries it.
    odd.palette.fill(0);
    dir.Write("art/f3.bmp", testing::BmpBytes(odd));
    workspace.settings.SetChecked(model::Check::PaletteCheck, true);
    Save();

    ProgramRun run = RunCli({"compile", "proj.h3l"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Wrong palette in 5 Frame"), std::string::npos) << run.err;
    // Without --yes the question is answered Cancel and the run fails. The text is matched letter
    // for letter, so rewording the message means changing this line too.
    EXPECT_NE(run.err.find("Do you wnat continue? Cancel"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));

    run = RunCli({"compile", "proj.h3l", "--yes"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // --yes answers the question but does not hide it: the warning still reaches stderr.
    EXPECT_NE(run.err.find("Wrong palette in 5 Frame"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "Temp.def"));
}

TEST_F(CompileCommand, ProjectWithoutTypeIsNotASilentSuccess) {
    // An index of -1 means that no DEF type is selected. The run must then report a failure rather
    // than exit 0 without a file.
    workspace.settings.SetItemIndex(model::Combo::DefType, -1);
    Save();
    ProgramRun run = RunCli({"compile", "proj.h3l"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));
}

TEST_F(CompileCommand, UsageErrorsExit2) {
    Save();
    const std::vector<std::string> cases[] = {
        {"compile"},
        {"compile", "proj.h3l", "--no-such-option"},
        {"compile", "proj.h3l", "--jobs", "-1"},
        {"compile", "proj.h3l", "--jobs", "many"},
        {"compile", "proj.h3l", "--bmp-folder", "no-such-folder"},
        {"compile", "proj.h3l", "-o"},
    };
    for (const auto& args : cases) {
        ProgramRun run = RunCli(args, dir.path());
        EXPECT_EQ(run.exitCode, 2) << args.back() << "\n" << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    // One check after the loop is enough, since a DEF written by any of the cases would still be
    // there.
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));
}

#ifndef _WIN32  // a pseudo-terminal
TEST_F(CompileCommand, ProgressBarOnATerminal) {
    Save();
    int master = -1;
    // The child gets the pseudo-terminal as its stdin, stdout and stderr, so the tool sees a
    // terminal and draws its bar. The parent reads both output streams mixed together from master.
    pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child must leave through _exit: a normal return would carry on with the tests in a
        // second process and delete the shared temporary folder.
        if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
        ::execl(SPRITELOOM_CLI_PATH, SPRITELOOM_CLI_PATH, "compile", "proj.h3l", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    char buffer[4096];
    // Reads until end of file or an error, as Linux reports EIO once the child has closed its
    // side. Reading comes before waitpid because a child blocked on a full terminal buffer would
    // never exit.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    EXPECT_NE(seen.find("] 100%"), std::string::npos) << seen;
    // Carriage return, then the escape sequence that erases to the end of the line.
    EXPECT_NE(seen.find("\r\033[K"), std::string::npos) << "the bar is cleared at the end";
    EXPECT_NE(seen.find("wrote "), std::string::npos);
}
#endif

TEST(CompileExample, TheBundledCreatureCompiles) {
    TempDir dir;
    auto project = std::filesystem::path(SPRITELOOM_SOURCE_DIR) / "examples" / "creature" / "creature.h3l";
    // The project is given by absolute path and the output by a relative one, so the DEF lands in
    // the temporary folder and the source tree stays unchanged, as the last check confirms.
    ProgramRun run = RunCli({"compile", project.string(), "-o", "creature.def"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("DEF type $42, frame size 72 x 64, 3 groups\n  group 1: id 0, 4 frames\n"
                           "  group 2: id 2, 2 frames\n  group 3: id 5, 3 frames\n"),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(std::filesystem::exists(project.parent_path() / "Temp.def"));
}

}  // namespace
}  // namespace spriteloom
