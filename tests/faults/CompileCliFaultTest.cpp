// `spriteloom-cli compile` against outputs and frames that are no regular files, a frame past
// the DEF's frame size, and a signal in the middle of a run. Each time: the exit status a script
// sees, one line on stderr naming the file, the earlier DEF, the project and the frames as they
// were, and no temporary file left.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <set>
#include <thread>

#include "faults/FaultFixture.h"

extern char** environ;

namespace spriteloom::faults {
namespace {

// A run of spriteloom-cli started apart from the test, its stderr kept outside the test's
// folder so that the folder holds only what the program left.
class CliProcess {
public:
    explicit CliProcess(const std::vector<std::string>& args) {
        err_ = capture_ / "stderr";
        std::vector<std::string> argv = {SPRITELOOM_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CliProcess() {
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
        }
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Waits at most `seconds` for the end; false when the program still runs (it is killed).
    bool Wait(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done_) {
            const pid_t got = ::waitpid(pid_, &status_, WNOHANG);
            if (got == pid_) {
                done_ = true;
                break;
            }
            if (got < 0 || std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool Running() {
        if (done_) return false;
        const pid_t got = ::waitpid(pid_, &status_, WNOHANG);
        if (got == pid_) done_ = true;
        return got == 0;
    }

    // The exit status, or -1 when the program ended by a signal.
    int ExitStatus() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    int Signal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
    std::string Err() const { return testing::ReadText(err_); }

private:
    testing::TempDir capture_;
    fs::path err_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool done_ = false;
};

class CompileCliFaultTest : public FaultTest {
protected:
    // Five frames of a saved project in out/, an earlier DEF beside it.
    void SetUp() override {
        FaultTest::SetUp();
        List("fff-ff-");
        Encoding(1);
        PreviousOutputs(outDir);
        ASSERT_EQ(SaveFailure(project), "");
    }

    // Every name under the test's folder, files or not: a temporary file left shows here.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            names.insert(fs::relative(entry.path(), dir.path()).string());
        return names;
    }
};

// Outputs that are no regular file and frames that are FIFOs: refused at once, nothing written.
TEST_F(CompileCliFaultTest, WhatIsNoRegularFileIsRefusedAtOnce) {
    const fs::path fifo = outDir / "pipe.def";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path linkToProject = outDir / "link.def";
    fs::create_symlink(project, linkToProject);
    // A device node of our own (the system's /dev/null is not put at risk): needs root.
    const fs::path device = outDir / "null.def";
    const bool haveDevice = RunningAsRoot() && ::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string line;   // the line on stderr
        int fifoFrame = 0;  // the frame replaced by a FIFO that nothing ever writes
    };
    const std::string denied = "spriteloom-cli compile: File access denied: ";
    const std::string replacesProject =
        "spriteloom-cli compile: The DEF file would replace the project; give the DEF another name: ";
    std::vector<Case> cases = {
        {"a FIFO as the output", {"compile", project.string(), "-o", fifo.string()}, denied + fifo.string()},
        {"the project as the output", {"compile", project.string(), "-o", project.string()},
         replacesProject + project.string()},
        {"a link to the project as the output", {"compile", project.string(), "-o", linkToProject.string()},
         replacesProject + linkToProject.string()},
    };
    if (haveDevice)
        cases.push_back({"a device as the output", {"compile", project.string(), "-o", device.string()},
                         denied + device.string()});
    for (int frame : {1, 4}) {
        // A read of a FIFO that nothing writes would wait for ever.
        cases.push_back({"frame " + std::to_string(frame) + " a FIFO", {"compile", "--quiet", project.string()},
                         denied + FramePath(frame).string(), frame});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path frame;
        std::vector<std::uint8_t> frameBytes;
        if (c.fifoFrame) {
            frame = FramePath(c.fifoFrame);
            frameBytes = testing::ReadBytes(frame);
            fs::remove(frame);
            ASSERT_EQ(::mkfifo(frame.c_str(), 0600), 0);
        }
        const auto files = Files();
        const auto entries = Entries();
        CliProcess run(c.args);
        ASSERT_TRUE(run.Wait(20)) << "the run did not end";
        EXPECT_EQ(run.ExitStatus(), 1);
        EXPECT_EQ(run.Err(), c.line + "\n");
        EXPECT_EQ(Files(), files) << "the earlier DEF, the project and the frames as they were";
        EXPECT_EQ(Entries(), entries) << "no temporary file";
        EXPECT_TRUE(fs::is_fifo(fifo));
        if (haveDevice) {
            EXPECT_TRUE(fs::is_character_file(device));
        }
        EXPECT_TRUE(fs::is_symlink(linkToProject));
        if (c.fifoFrame) {
            fs::remove(frame);
            dir.Write(fs::relative(frame, dir.path()).string(), frameBytes);
        }
    }
}

// A frame larger than the first whose picture is not transparent beyond the first frame's size.
TEST_F(CompileCliFaultTest, AType1FrameBeyondTheFirstFramesSizeIsRefused) {
    const fs::path big = dir.Write("frames/big.bmp", imaging::EncodeBmp(testing::RandomImage(48, 40, 3)));
    ws.frames.Append(big.string());
    ASSERT_EQ(SaveFailure(project), "");
    const auto files = Files();
    const auto entries = Entries();
    CliProcess run({"compile", project.string()});
    ASSERT_TRUE(run.Wait(20));
    EXPECT_EQ(run.ExitStatus(), 1);
    EXPECT_EQ(run.Err(), "spriteloom-cli compile: Frame 8 (big.bmp): the picture is 48 x 40 and its stored area, "
                         "48 x 40, is wider and taller than the frame size its record carries, 32 x 32 (the first "
                         "frame's); the game reads such a record in an older layout and misdraws it: crop the "
                         "picture to no more than 32 x 32 in width or in height, or make the first frame larger: " +
                             big.string() + "\n");
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(Entries(), entries);
}

// Ctrl-C, SIGTERM or SIGHUP in the middle of a compile of large frames: the temporary file goes,
// the earlier DEF stays, and the program ends by the signal (the shell reports 128 + its number).
TEST_F(CompileCliFaultTest, ASignalDuringTheRunLeavesTheEarlierDef) {
    // 400 frames of 1200 x 1000 (one file listed again and again): far more than a run does
    // before the signal comes.
    const fs::path large =
        dir.Write("frames/large.bmp", imaging::EncodeBmp(testing::CreatureLikeImage(1200, 1000, 5)));
    ws.frames.Clear();
    for (int i = 0; i < 400; ++i) ws.frames.Append(large.string());
    ws.frames.AddSeparator();
    ws.settings.SetChecked(model::Check::Shadow, true);
    ASSERT_EQ(SaveFailure(project), "");
    const auto files = Files();
    const auto entries = Entries();
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        for (const char* jobs : {"1", "0"}) {
            SCOPED_TRACE("signal " + std::to_string(sig) + ", --jobs " + jobs);
            CliProcess run({"compile", "--quiet", "--jobs", jobs, project.string()});
            // The signal comes once the temporary file is there.
            bool partSeen = false;
            for (int wait = 0; wait < 20000 && !partSeen && run.Running(); ++wait) {
                for (const auto& entry : fs::directory_iterator(outDir))
                    if (entry.path().filename().string().ends_with(".part")) partSeen = true;
                if (!partSeen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(partSeen) << run.Err();
            ASSERT_EQ(::kill(run.pid(), sig), 0);
            ASSERT_TRUE(run.Wait(20));
            EXPECT_EQ(run.Signal(), sig) << "exit status " << run.ExitStatus() << ": " << run.Err();
            EXPECT_EQ(run.Err(), "");
            EXPECT_EQ(Files(), files);
            EXPECT_EQ(Entries(), entries) << "no temporary file";
        }
    }
}

}  // namespace
}  // namespace spriteloom::faults
