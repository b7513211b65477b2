#include "model/RemovedOnSignal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "model/FileIo.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

// In a child process: the paths held when the signal comes are removed, a released one stays,
// and the process ends by the signal itself (the status a shell reports for it).
TEST(RemovedOnSignal, ASignalRemovesWhatIsHeldAndEndsTheProcessByIt) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        testing::TempDir dir;
        const auto held = dir / "held.part";
        const auto folder = dir / "scratch";
        const auto kept = dir / "kept.def";
        const auto made = dir / "made.part";
        const auto notMade = dir / "someone-elses.part";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RemoveOnSignals();
            std::ofstream(held) << "x";
            std::filesystem::create_directories(folder / "2");
            std::ofstream(folder / "2" / "a.bmp") << "x";
            std::ofstream(kept) << "x";
            RemovedOnSignal a(held), b(folder), c(kept);
            c.Release();
            // Made and held as one step; a path that `create` did not make is not held.
            std::ofstream(notMade) << "x";
            RemovedOnSignal d = RemovedOnSignal::Create(made, [&] { return std::ofstream(made) << "x", true; });
            RemovedOnSignal e = RemovedOnSignal::Create(notMade, [] { return false; });
            AtomicFileWriter writer(dir / "out.def");  // its temporary file goes too
            writer.Write(std::string("partial"));
            ::kill(::getpid(), sig);
            ::pause();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ", status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_FALSE(std::filesystem::exists(held));
        EXPECT_FALSE(std::filesystem::exists(folder));
        EXPECT_FALSE(std::filesystem::exists(made));
        EXPECT_TRUE(std::filesystem::exists(kept));
        EXPECT_TRUE(std::filesystem::exists(notMade));
        EXPECT_EQ(dir.Snapshot().size(), 2u) << "only kept.def and the file not made are left";
    }
}

}  // namespace
}  // namespace spriteloom
