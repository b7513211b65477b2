// The frame pipeline on its own: records handed over in list order whatever the threads, the
// threads never more than the window ahead of the record taken, and a failure, the frame's or
// the writer's, ends the run without waiting for the rest.
#include "compiler/FrameRecords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "model/ToolError.h"
#include "support/BmpBuilder.h"

namespace spriteloom::compiler {
namespace {

// `count` jobs whose picture is given (nothing is read), each with its list position.
std::vector<FrameJob> Jobs(std::size_t count) {
    auto picture = std::make_shared<const imaging::IndexedImage>(testing::RandomImage(16, 8, 1));
    std::vector<FrameJob> jobs(count);
    for (std::size_t k = 0; k < count; ++k) {
        jobs[k].path = "frame" + std::to_string(k + 1) + ".bmp";
        jobs[k].options.listPosition = static_cast<int>(k + 1);
        jobs[k].image = picture;
    }
    return jobs;
}

// A record that tells its job: k + 1 bytes of value k % 251.
void Record(std::size_t k, PageBuffer& record) {
    record.Resize(k % 300 + 1);
    std::fill(record.data(), record.data() + record.size(), static_cast<std::uint8_t>(k % 251));
}

TEST(FrameRecords, ComeInListOrderWithTheThreadsAtMostTheWindowAhead) {
    const std::vector<FrameJob> jobs = Jobs(400);
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::atomic<std::size_t> taken{0};
        std::atomic<std::size_t> furthest{0};  // how far ahead of the records taken a frame was started
        const FrameEncoder encoder = [&](int, imaging::IndexedImage& picture, const encoders::FrameOptions& options,
                                         PageBuffer& record) {
            const auto k = static_cast<std::size_t>(options.listPosition - 1);
            const std::size_t ahead = k - taken.load();
            std::size_t seen = furthest.load();
            while (ahead > seen && !furthest.compare_exchange_weak(seen, ahead)) {
            }
            EXPECT_EQ(picture, *jobs[k].image);
            picture.pixels.assign(picture.pixels.size(), 0);  // the thread's own copy
            Record(k, record);
        };
        std::vector<std::size_t> before;
        EncodeFrameRecords(
            jobs, 1, encoder, threads, [&](std::size_t k) { before.push_back(k); },
            [&](std::size_t k, std::span<const std::uint8_t> bytes) {
                EXPECT_EQ(k, taken.load());
                PageBuffer expected;
                Record(k, expected);
                EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.data(), expected.data() + expected.size()))
                    << "record " << k;
                taken.store(k + 1);
            });
        EXPECT_EQ(taken.load(), jobs.size());
        ASSERT_EQ(before.size(), jobs.size());
        for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(before[k], k);
        EXPECT_LT(furthest.load(), FrameWindow(threads));
        EXPECT_EQ(*jobs[0].image, testing::RandomImage(16, 8, 1)) << "the plan's picture is not changed";
    }
}

TEST(FrameRecords, AFailureEndsTheRunWithoutTheFramesAfterIt) {
    const std::vector<FrameJob> jobs = Jobs(300);
    for (int threads : {1, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        // A frame the encoding refuses: the records before it are taken, then its failure.
        std::atomic<int> started{0};
        const FrameEncoder refusing = [&](int, imaging::IndexedImage&, const encoders::FrameOptions& options,
                                          PageBuffer& record) {
            ++started;
            if (options.listPosition == 121) throw encoders::FrameRefused("the frame is too wide");
            Record(static_cast<std::size_t>(options.listPosition - 1), record);
        };
        std::size_t taken = 0;
        try {
            EncodeFrameRecords(jobs, 1, refusing, threads, [](std::size_t) {},
                               [&](std::size_t, std::span<const std::uint8_t>) { ++taken; });
            ADD_FAILURE() << "no failure";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), "Frame 121 (frame121.bmp): the frame is too wide");
            EXPECT_EQ(e.detail(), "frame121.bmp");
        }
        EXPECT_EQ(taken, 120u);
        EXPECT_LT(static_cast<std::size_t>(started.load()), 121 + FrameWindow(threads));

        // The writer fails (a full disk): the run ends there, the threads stopped.
        const FrameEncoder plain = [](int, imaging::IndexedImage&, const encoders::FrameOptions& options,
                                      PageBuffer& record) {
            Record(static_cast<std::size_t>(options.listPosition - 1), record);
        };
        taken = 0;
        try {
            EncodeFrameRecords(jobs, 1, plain, threads, [](std::size_t) {},
                               [&](std::size_t k, std::span<const std::uint8_t>) {
                                   if (k == 40) throw ToolError("Disk full", "out.def");
                                   ++taken;
                               });
            ADD_FAILURE() << "no failure";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), "Disk full");
        }
        EXPECT_EQ(taken, 40u);
    }
}

TEST(FrameRecords, TheThreadsFollowTheJobsTheFramesAndTheirSize) {
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    struct Case {
        int jobs;
        std::size_t frames;
        std::uint64_t pixels;
        int threads;
    };
    const Case cases[] = {
        {3, 100, 450 * 400, 3},
        {8, 5, 450 * 400, 5},              // never more than there are frames
        {0, 1000, 450 * 400, hardware},    // frames of the usual sizes: one per processor
        {0, 1, 450 * 400, 1},
        {8, 100, 2048 * 2048, 8},          // asked for: as many as asked
        {0, 100, 65532ull * 4096, 1},      // the largest frames: one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorkerCount(c.jobs, c.frames, c.pixels), c.threads)
            << c.jobs << " jobs, " << c.frames << " frames of " << c.pixels << " pixels";
    }
    // Very large frames: fewer threads than processors, at least one.
    const int large = WorkerCount(0, 100, 2048 * 2048);
    EXPECT_GE(large, 1);
    EXPECT_LE(large, std::min(hardware, 8));
}

}  // namespace
}  // namespace spriteloom::compiler
