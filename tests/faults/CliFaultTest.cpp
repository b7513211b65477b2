// The same faults through spriteloom-cli, as a script meets them: a non-zero exit, the reason on
// stderr (and nothing there that a terminal would take for a control sequence), and no file
// written or changed.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "compiler/DefContainer.h"
#include "encoders/ConverFileBMPtoPCX0.h"
#include "encoders/ConverFileBMPtoPCX1.h"
#include "cli/InfoExtractCli.h"
#include "faults/FaultFixture.h"
#include "support/RecordBytes.h"

namespace spriteloom::faults {
namespace {

using testing::ProgramRun;
using testing::ShellQuoted;

// Runs spriteloom-cli with `args` through the shell after `before` (cd, ulimit), its stdout to
// `stdoutTo` when given; what it prints is captured outside the test's folder, so that the folder
// holds only what the program left.
ProgramRun RunCliInShell(const std::vector<std::string>& args, const std::string& before = "",
                         const std::string& stdoutTo = "") {
    std::string command = before + testing::CliCommandLine(args);
    if (!stdoutTo.empty()) command += " >" + ShellQuoted(stdoutTo);
    return testing::RunShell(command);
}

bool HasControlBytes(const std::string& text) {
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return true;
    return false;
}

class CliFaultTest : public FaultTest {
protected:
    // A saved project of five frames in out/, an earlier Temp.def beside it.
    void SetUp() override {
        FaultTest::SetUp();
        List("fff-ff-");
        Encoding(1);
        PreviousOutputs(outDir);
        ASSERT_EQ(SaveFailure(project), "");
        earlierDef = outDir / "Temp.def";
        std::ofstream(earlierDef, std::ios::binary) << "the DEF of an earlier run";
    }
    fs::path earlierDef;
};

TEST_F(CliFaultTest, AVanishedOrDamagedFrameFailsTheRun) {
    const auto intact = Files();
    const std::pair<std::string, std::function<void()>> faults[] = {
        {"File not found", [&] { fs::remove(FramePath(4)); }},
        {"Read beyond end of file", [&] { fs::resize_file(FramePath(2), 1500); }},
        {"File access denied", [&] {
             fs::remove(FramePath(5));
             fs::create_directory(FramePath(5));
         }},
    };
    for (const auto& [text, apply] : faults) {
        SCOPED_TRACE(text);
        apply();
        const auto before = Files();
        ProgramRun run = RunCliInShell({"compile", "--quiet", project.string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        EXPECT_FALSE(HasControlBytes(run.err)) << run.err;
        EXPECT_EQ(Files(), before);
        for (int i = 1; i <= frameCount; ++i) {
            fs::remove_all(FramePath(i));
            dir.Write("frames/" + FramePath(i).filename().string(), intact.at("frames/" + FramePath(i).filename().string()));
        }
    }
}

TEST_F(CliFaultTest, AProjectOfRandomBytesCompilesNothing) {
    std::mt19937 rng(11);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string text;
        const std::size_t size = 1 + rng() % 2000;
        for (std::size_t i = 0; i < size; ++i) text += static_cast<char>(rng());
        if (round % 2) text = "\x1b]0;owned\x07\x1b[2J\r\n" + text;  // terminal control sequences
        const fs::path file = dir.WriteText("out/random.h3l", text);
        const auto before = Files();
        ProgramRun run = RunCliInShell({"compile", "--quiet", file.string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("Error read from H3l file"), std::string::npos) << run.err;
        EXPECT_FALSE(HasControlBytes(run.err)) << run.err;
        EXPECT_EQ(Files(), before) << "no DEF written, the earlier Temp.def kept";
    }
}

TEST_F(CliFaultTest, AFullDiskFailsTheRunAndKeepsTheEarlierDef) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the full disk is a small tmpfs, and mounting one needs root";
    TmpfsMount disk;
    const fs::path folder = dir / "disk";
    if (!disk.Mount(folder, 128 * 1024)) GTEST_SKIP() << disk.error;
    const fs::path target = folder / "creature.def";
    std::ofstream(target, std::ios::binary) << "the DEF of an earlier run";
    FillDisk(folder, 0);
    const auto before = Files();
    ProgramRun run = RunCliInShell({"compile", "--quiet", project.string(), "-o", target.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Disk full"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(target.string()), std::string::npos) << run.err;
    EXPECT_EQ(Files(), before);
}


// A terrain DEF whose frame names are `names` (each at most 13 bytes), one group.
std::vector<std::uint8_t> DefWithNames(const std::vector<std::string>& names) {
    compiler::GroupBlock group;
    std::vector<std::vector<std::uint8_t>> records;
    std::vector<std::uint64_t> sizes;
    for (std::size_t i = 0; i < names.size(); ++i) {
        compiler::FrameName name{};
        std::copy(names[i].begin(), names[i].end(), name.begin());
        group.names.push_back(name);
        records.push_back(encoders::ConverFileBMPtoPCX0(testing::RandomImage(32, 32, static_cast<std::uint32_t>(i + 1)), {}));
        sizes.push_back(records.back().size());
    }
    compiler::DefLayout layout = compiler::LayoutDef(1, sizes);
    std::vector<std::uint8_t> out;
    compiler::AppendDefHeader(out, {0x42, 32, 32, 1, {}});
    std::vector<std::uint8_t> blocks = compiler::GroupBlockBytes({group}, layout);
    out.insert(out.end(), blocks.begin(), blocks.end());
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Frame names are the DEF's bytes: taking a DEF apart writes only into the folder asked for,
// and neither `info` nor `extract` passes a control character of a name to the terminal.
TEST(CliHostileDef, FrameNamesCannotLeaveTheFolderOrDriveTheTerminal) {
    testing::TempDir dir;
    const std::vector<std::string> names = {"../../up.pcx", "/tmp/abs.pcx", "..\\win.pcx", "a\x1b[2J.pcx",
                                            "C:evil.pcx", "..", "plain.pcx"};
    const fs::path def = dir.Write("def/hostile.def", DefWithNames(names));
    const auto before = dir.Snapshot();
    const fs::path outDir = dir / "def" / "out" / "inner";

    for (const std::vector<std::string>& args : {std::vector<std::string>{"info", def.string()},
                                                 std::vector<std::string>{"info", "--json", def.string()},
                                                 std::vector<std::string>{"extract", def.string(), outDir.string()}}) {
        SCOPED_TRACE(args.front() + (args.size() > 2 && args[1] == "--json" ? " --json" : ""));
        ProgramRun run = RunCliInShell(args);
        EXPECT_NE(run.exitCode, -1);
        EXPECT_FALSE(HasControlBytes(run.err)) << run.err;
    }
    // Everything new lies in the output folder; the DEF is as it was.
    for (const auto& [name, bytes] : dir.Snapshot()) {
        if (before.count(name)) {
            EXPECT_EQ(bytes, before.at(name)) << name;
            continue;
        }
        EXPECT_TRUE(name.starts_with("def/out/inner/")) << name;
    }
    EXPECT_FALSE(fs::exists("/tmp/abs.pcx") || fs::exists("/tmp/abs.bmp"));
}

// A DEF that is cut short or is random bytes: `info` and `extract` fail with a reason and write
// nothing.
TEST(CliHostileDef, ADamagedDefIsRefusedAndNothingIsWritten) {
    testing::TempDir dir;
    const std::vector<std::uint8_t> good = DefWithNames({"one.pcx", "two.pcx"});
    std::mt19937 rng(5);
    std::vector<std::uint8_t> random(3000);
    for (auto& b : random) b = static_cast<std::uint8_t>(rng());
    const std::pair<std::string, std::vector<std::uint8_t>> cases[] = {
        {"cut inside the header", {good.begin(), good.begin() + 500}},
        {"cut inside the last record", {good.begin(), good.end() - 100}},
        {"random bytes", random},
        {"empty", {}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const fs::path def = dir.Write("damaged.def", bytes);
        const auto before = dir.Snapshot();
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"info", def.string()},
              std::vector<std::string>{"extract", def.string(), (dir / "out").string()}}) {
            ProgramRun run = RunCliInShell(args);
            EXPECT_EQ(run.exitCode, 1) << args.front();
            EXPECT_FALSE(run.err.empty()) << args.front();
            EXPECT_FALSE(HasControlBytes(run.err)) << run.err;
        }
        EXPECT_EQ(dir.Snapshot(), before);
    }
}

// A type-1 DEF of `frames` frames named `name`0, `name`1, ... that all show one record of a
// `side` x `height` canvas filled with index 1: a small file that takes side * height bytes per
// frame to decode.
std::vector<std::uint8_t> DefOfALargeFrame(std::uint32_t side, std::uint32_t height = 0, int frames = 1,
                                           const std::string& name = "largefrm") {
    if (height == 0) height = side;
    testing::RecordGroup group;
    for (int i = 0; i < frames; ++i) {
        testing::RecordFrame frame{name + (frames > 1 ? std::to_string(i) : "") + ".pcx", {}, i == 0 ? -1 : 0};
        if (i == 0) frame.record = testing::SharedRowRecord(side, height, side, height, 1);
        group.frames.push_back(frame);
    }
    return testing::DefOfRecords({group}, side, height);
}

// Whatever fails inside a command, a file-system error or running out of memory as well as the
// tool's own failures, ends in exit status 1 and one line naming the file, never an abort; and
// nothing is written.
TEST(CliEveryFailure, ExitsWithStatus1AndAMessageNamingTheFile) {
    testing::TempDir dir;
    const fs::path def = dir.Write("defs/large.def", DefOfALargeFrame(8000));
    // A DEF named with control characters; messages show them escaped.
    const fs::path escaped = dir.Write("defs/\x1b]0;owned\x07.def", DefOfALargeFrame(8000));
    const fs::path project = dir.WriteText("defs/p.h3l", "1\r\n7\r\nx.def\r\n");
    const fs::path gone = dir / "gone";
    // The working folder is removed under the command, as when its folder is deleted in another
    // window while a script runs in it.
    const std::string inRemovedFolder = "mkdir " + ShellQuoted(gone.string()) + " && cd " + ShellQuoted(gone.string()) +
                                        " && rmdir " + ShellQuoted(gone.string()) + " && ";
    // Little memory: enough to start, too little for the 64 MB the frame decodes to.
    const std::string withLittleMemory = "ulimit -v 40000 && ";
    if (RunCliInShell({"--version"}, withLittleMemory).exitCode != 0)
        GTEST_SKIP() << "the program does not start in 40 MB";

    struct Case {
        const char* what;
        std::string before;
        std::vector<std::string> args;
        std::string message;  // the whole line on stderr
    };
    const std::string noFolder = "The working folder cannot be read (No such file or directory)";
    const Case cases[] = {
        {"extract into a relative folder of a removed working folder", inRemovedFolder,
         {"extract", def.string(), "out"}, "spriteloom-cli extract: " + noFolder + ": out"},
        {"compile in a removed working folder", inRemovedFolder, {"compile", project.string()},
         "spriteloom-cli compile: " + noFolder + ": " + project.string()},
        {"info of a relative path in a removed working folder", inRemovedFolder, {"info", "large.def"},
         "spriteloom-cli info: File not found: large.def"},
        {"extract out of memory", withLittleMemory, {"extract", def.string(), (dir / "out").string()},
         "spriteloom-cli extract: Out of memory: " + def.string()},
        {"extract out of memory, a name with control characters", withLittleMemory,
         {"extract", escaped.string(), (dir / "out").string()},
         "spriteloom-cli extract: Out of memory: " + (dir / "defs").string() + "/\\x1b]0;owned\\x07.def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = dir.Snapshot();
        ProgramRun run = RunCliInShell(c.args, c.before);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.message + "\n");
        EXPECT_EQ(dir.Snapshot(), before);
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

// Frames may share one record: a DEF of a few kilobytes can name a 65535 x 4096 picture a
// thousand times. `info` reads the heads and checks the shared record once, so it needs less
// memory than one such frame; `extract` plans before it decodes and refuses the 1000 pictures
// (more than 1 GiB) at once.
TEST(CliHostileDef, FramesSharingOneLargeRecordCostNoMoreThanOneFrame) {
    testing::TempDir dir;
    const fs::path ten = dir.Write("defs/ten.def", DefOfALargeFrame(65535, 4096, 10));
    const fs::path thousand = dir.Write("defs/thousand.def", DefOfALargeFrame(65535, 4096, 1000));
    const fs::path wide = dir.Write("defs/wide.def", DefOfALargeFrame(65532, 4096, 1000));
    EXPECT_LT(fs::file_size(ten), 18u * 1024);
    EXPECT_LT(fs::file_size(thousand), 36u * 1024);
    // Less memory than one such frame (256 MiB) takes.
    const std::string withLittleMemory = "ulimit -v 200000 && ";
    if (RunCliInShell({"--version"}, withLittleMemory).exitCode != 0)
        GTEST_SKIP() << "the program does not start in 200 MB";

    for (const auto& [def, frames] : {std::pair{ten, 10}, std::pair{thousand, 1000}}) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(def.filename().string() + (json ? " --json" : ""));
            std::vector<std::string> args = {"info", def.string()};
            if (json) args.push_back("--json");
            const ProgramRun run = RunCliInShell(args, withLittleMemory);
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.err, "");
            std::size_t listed = 0;
            for (std::size_t at = run.out.find("largefrm"); at != std::string::npos; at = run.out.find("largefrm", at + 1))
                ++listed;
            EXPECT_EQ(listed, static_cast<std::size_t>(frames));
        }
    }
    const auto before = dir.Snapshot();
    const ProgramRun run = RunCliInShell({"extract", wide.string(), (dir / "out").string()}, withLittleMemory);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "spriteloom-cli extract: The 1000 pictures would take " +
                           std::to_string(1000 * (1078 + 65532ull * 4096)) +
                           " bytes, more than the 1 GiB that extract writes at most (--max-output SIZE raises the "
                           "limit): " + wide.string() + "\n");
    EXPECT_EQ(dir.Snapshot(), before);
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// A FIFO named as the DEF is refused at once, not waited on.
TEST(CliHostileDef, AFifoIsRefusedAtOnce) {
    testing::TempDir dir;
    const fs::path fifo = dir / "pipe.def";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"info", fifo.string()},
                                                 std::vector<std::string>{"extract", fifo.string(), (dir / "out").string()}}) {
        SCOPED_TRACE(args.front());
        // A run that waited for a writer would be stopped by `timeout` (exit status 124).
        const ProgramRun run = RunCliInShell(args, "timeout 60 ");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "spriteloom-cli " + args.front() + ": File access denied: " + fifo.string() + "\n");
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

// Whatever a command prints that does not arrive (a full disk, /dev/full) fails the command
// with exit status 1 and the reason, whichever command it was.
TEST_F(CliFaultTest, AFailedWriteToStandardOutputIsExitStatus1) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const fs::path def = outDir / "creature.def";
    ASSERT_EQ(RunCliInShell({"compile", "--quiet", project.string(), "-o", def.string()}).exitCode, 0);
    struct Case {
        std::vector<std::string> args;
        std::string command;
    };
    const Case cases[] = {
        {{"info", def.string()}, "info"},
        {{"info", "--json", def.string()}, "info"},
        {{"compile", project.string(), "-o", (outDir / "again.def").string()}, "compile"},
        {{"extract", "--no-check", def.string(), (dir / "extracted").string()}, "extract"},
        {{"--help"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const ProgramRun run = RunCliInShell(c.args, "", "/dev/full");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "spriteloom-cli" + (c.command.empty() ? "" : " " + c.command) +
                               ": Disk full: standard output\n");
    }
    // The same runs with somewhere to write succeed.
    for (const Case& c : cases) {
        if (c.command == "extract") fs::remove_all(dir / "extracted");
        EXPECT_EQ(RunCliInShell(c.args).exitCode, 0) << c.args.front();
    }
}

// The user's bytes are shown escaped on stdout as on stderr, in every command.
TEST(CliHostileDef, APathWithControlCharactersIsShownEscaped) {
    testing::TempDir dir;
    const std::string name = "a\x1b[2Jb\x07.def";
    const fs::path def = dir.Write("defs/" + name, DefOfALargeFrame(40, 30, 2));
    const std::string shown = (dir / "defs").string() + "/a\\x1b[2Jb\\x07.def";
    const ProgramRun info = RunCliInShell({"info", def.string()});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("File:       " + shown + "\n"), std::string::npos) << info.out;
    const ProgramRun json = RunCliInShell({"info", "--json", def.string()});
    EXPECT_NE(json.out.find("a\\u001b[2Jb\\u0007.def"), std::string::npos) << json.out;
    const ProgramRun extract = RunCliInShell({"extract", def.string(), (dir / "out\x1b[K").string()});
    EXPECT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_NE(extract.out.find("of " + shown + " into " + dir.path().string() + "/out\\x1b[K\n"), std::string::npos)
        << extract.out;
    // The project extract wrote (named without the control characters, which Windows cannot
    // hold) compiles into a DEF of such a name.
    const fs::path project = dir / "out\x1b[K" / "a_[2Jb_.H3L";
    const ProgramRun compile =
        RunCliInShell({"compile", project.string(), "-o", (dir / "defs" / ("c" + name)).string()});
    EXPECT_EQ(compile.exitCode, 0) << compile.err;
    EXPECT_NE(compile.out.find("wrote " + (dir / "defs").string() + "/ca\\x1b[2Jb\\x07.def ("), std::string::npos)
        << compile.out;
    for (const ProgramRun& run : {info, json, extract, compile}) {
        EXPECT_FALSE(HasControlBytes(run.out)) << run.out;
        EXPECT_FALSE(HasControlBytes(run.err)) << run.err;
    }
}

// A full disk under the output folder: extract writes all or nothing, so the folder holds what it
// held before (also with --force, whose files would otherwise be replaced in part), and no
// scratch folder is left.
TEST(CliHostileOutput, AFullDiskLeavesTheOutputFolderAsItWas) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the full disk is a small tmpfs, and mounting one needs root";
    testing::TempDir dir;
    TmpfsMount disk;
    const fs::path folder = dir / "disk";
    if (!disk.Mount(folder, 1024 * 1024)) GTEST_SKIP() << disk.error;
    // 8 pictures of 200 KB do not fit in the 1 MB disk; the first ones would.
    const fs::path def = dir.Write("frames.def", DefOfALargeFrame(400, 500, 8, "fr"));
    const fs::path out = folder / "out";
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force" : "no --force");
        fs::create_directories(out);
        if (force)
            for (int i = 0; i < 8; ++i) dir.WriteText("disk/out/fr" + std::to_string(i) + ".bmp", "an earlier picture");
        const auto before = dir.Snapshot();
        std::vector<std::string> args = {"extract", def.string(), out.string()};
        if (force) args.push_back("--force");
        const ProgramRun run = RunCliInShell(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.starts_with("spriteloom-cli extract: Disk full: " + out.string() + "/fr")) << run.err;
        EXPECT_EQ(dir.Snapshot(), before);
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(out)) ++entries;
        EXPECT_EQ(entries, force ? 8u : 0u) << "no scratch folder left";
    }
}

// A signal that ends extract while it writes removes its scratch folder, and the output folder
// it made; the process ends by the signal, as the shell expects.
TEST(CliSignals, AStoppedExtractLeavesNothing) {
    testing::TempDir dir;
    // 64 pictures of 1 MiB, written one after the other: time enough to be stopped.
    const fs::path def = dir.Write("frames.def", DefOfALargeFrame(1024, 1024, 64, "fr"));
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        for (const bool outDirExists : {false, true}) {
            const fs::path out = dir / "out";
            if (outDirExists) dir.WriteText("out/mine.txt", "the user's");
            const auto before = dir.Snapshot();
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
                ::dup2(null, 2);
                ::execl(SPRITELOOM_CLI_PATH, SPRITELOOM_CLI_PATH, "extract", def.c_str(), out.c_str(), "--no-check",
                        static_cast<char*>(nullptr));
                ::_exit(127);
            }
            // Stopped as soon as its scratch folder stands in the output folder.
            bool seen = false;
            int status = 0;
            while (!seen && ::waitpid(pid, &status, WNOHANG) == 0) {
                std::error_code ec;
                for (const auto& e : fs::directory_iterator(out, ec))
                    if (e.path().filename().string().starts_with(".spriteloom-extract-")) seen = true;
            }
            ASSERT_TRUE(seen) << "extract ended before it was stopped";
            ::kill(pid, signal);
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            EXPECT_EQ(dir.Snapshot(), before);
            EXPECT_EQ(fs::exists(out), outDirExists);
            fs::remove_all(out);
        }
    }
}

}  // namespace
}  // namespace spriteloom::faults
