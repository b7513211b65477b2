// Several plans' frames on one pool of threads: each run's records as it alone gives them, the
// threads going on into the next run, and a failed run not stopping the others.
#include "compiler/FrameRecords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "model/ToolError.h"
#include "support/BmpBuilder.h"

namespace spriteloom::compiler {
namespace {

// `count` jobs of run `run` with a given picture; the list position tells run and frame apart.
std::vector<FrameJob> Jobs(int run, std::size_t count) {
    auto picture = std::make_shared<const imaging::IndexedImage>(testing::RandomImage(8, 4, 1));
    std::vector<FrameJob> jobs(count);
    for (std::size_t k = 0; k < count; ++k) {
        jobs[k].path = "run" + std::to_string(run) + "/f" + std::to_string(k + 1) + ".bmp";
        jobs[k].options.listPosition = run * 1000 + static_cast<int>(k) + 1;
        jobs[k].image = picture;
    }
    return jobs;
}

// A record that tells its job (and, through the encoding type, its run).
void Record(int encodingType, const encoders::FrameOptions& options, PageBuffer& record) {
    record.Resize(static_cast<std::size_t>(options.listPosition % 97 + 1));
    std::fill(record.data(), record.data() + record.size(), static_cast<std::uint8_t>(options.listPosition + encodingType));
}

struct Outcome {
    std::vector<std::vector<std::uint8_t>> records;
    bool ended = false;
    std::string failure;
};

std::vector<Outcome> RunAll(const std::vector<std::vector<FrameJob>>& jobs, const FrameEncoder& encoder, int threads,
                            std::size_t failTakeOfRun = SIZE_MAX) {
    std::vector<FrameRun> runs;
    for (std::size_t r = 0; r < jobs.size(); ++r) runs.push_back({&jobs[r], static_cast<int>(r % 4)});
    std::vector<Outcome> outcomes(jobs.size());
    std::vector<std::size_t> endedOrder;
    EncodeFrameRuns(runs, encoder, threads,
                    {[&](std::size_t r, std::size_t k) { EXPECT_EQ(outcomes[r].records.size(), k); },
                     [&](std::size_t r, std::size_t k, std::span<const std::uint8_t> bytes) {
                         if (r == failTakeOfRun && k == 2) throw ToolError("Disk full", "out.def");
                         outcomes[r].records.emplace_back(bytes.begin(), bytes.end());
                     },
                     [&](std::size_t r, std::exception_ptr failure) {
                         endedOrder.push_back(r);
                         outcomes[r].ended = true;
                         if (!failure) return;
                         try {
                             std::rethrow_exception(failure);
                         } catch (const ToolError& e) {
                             outcomes[r].failure = e.text();
                         }
                     }});
    std::vector<std::size_t> inOrder(jobs.size());
    for (std::size_t r = 0; r < inOrder.size(); ++r) inOrder[r] = r;
    EXPECT_EQ(endedOrder, inOrder) << "each run ends once, in run order";
    return outcomes;
}

TEST(FrameRuns, EachRunGetsTheRecordsItGetsAloneAndAFailedRunStopsNoOther) {
    const std::vector<std::vector<FrameJob>> jobs{Jobs(0, 30), Jobs(1, 1), Jobs(2, 45), Jobs(3, 7), Jobs(4, 20)};
    std::atomic<int> startedOfRun2{0};
    const FrameEncoder encoder = [&](int type, imaging::IndexedImage&, const encoders::FrameOptions& options,
                                     PageBuffer& record) {
        if (options.listPosition / 1000 == 2) ++startedOfRun2;
        if (options.listPosition == 2011) throw encoders::FrameRefused("the frame is too wide");
        Record(type, options, record);
    };
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        startedOfRun2 = 0;
        const std::vector<Outcome> outcomes = RunAll(jobs, encoder, threads, 3);
        for (std::size_t r = 0; r < jobs.size(); ++r) {
            EXPECT_TRUE(outcomes[r].ended) << r;
            if (r == 2 || r == 3) continue;
            EXPECT_EQ(outcomes[r].failure, "") << r;
            const std::vector<std::vector<std::uint8_t>> alone =
                EncodeFrameRecords(jobs[r], static_cast<int>(r % 4), encoder, threads, [](std::size_t) {});
            EXPECT_EQ(outcomes[r].records, alone) << r;
        }
        // Run 2's frame 11 is refused: the ten before it are taken, the frames after it not started.
        EXPECT_EQ(outcomes[2].failure, "Frame 2011 (f11.bmp): the frame is too wide");
        EXPECT_EQ(outcomes[2].records.size(), 10u);
        EXPECT_LT(static_cast<std::size_t>(startedOfRun2.load()), 11 + FrameWindow(threads));
        // Run 3's writer fails at its third record.
        EXPECT_EQ(outcomes[3].failure, "Disk full");
        EXPECT_EQ(outcomes[3].records.size(), 2u);
    }
}

TEST(FrameRuns, TheThreadsGoOnIntoTheNextRunBeforeARunsLastRecordIsDone) {
    // The last frame of run 0 waits until a frame of run 1 has been started: with one pool for
    // both runs it is; a pool that ended with each run would wait for ever (here: 20 s).
    const std::vector<std::vector<FrameJob>> jobs{Jobs(0, 3), Jobs(1, 3)};
    std::mutex mutex;
    std::condition_variable changed;
    bool nextStarted = false;
    bool waited = false;
    const FrameEncoder encoder = [&](int type, imaging::IndexedImage&, const encoders::FrameOptions& options,
                                     PageBuffer& record) {
        std::unique_lock<std::mutex> lock(mutex);
        if (options.listPosition / 1000 == 1) {
            nextStarted = true;
            changed.notify_all();
        } else if (options.listPosition == 3) {
            waited = changed.wait_for(lock, std::chrono::seconds(20), [&] { return nextStarted; });
        }
        lock.unlock();
        Record(type, options, record);
    };
    const std::vector<Outcome> outcomes = RunAll(jobs, encoder, 2);
    EXPECT_TRUE(waited);
    EXPECT_EQ(outcomes[0].records.size(), 3u);
    EXPECT_EQ(outcomes[1].records.size(), 3u);
}

}  // namespace
}  // namespace spriteloom::compiler
