// The frame pipeline on its own: records handed over in list order whatever the threads, each
// left in its buffer until it is written, the threads never more than the window ahead of the
// record written, and a failure, the frame's or the writer's, ends the run without waiting for
// the rest.
#include "compiler/FrameRecords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "model/Processors.h"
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

// A sink that checks what it is given: the records in job order, each as it was coded, and still
// intact in its buffer when flushed (they are written from there, not copied). It is full once
// `fullAt` bytes are held.
class CheckingSink {
public:
    explicit CheckingSink(std::size_t fullAt) : fullAt_(fullAt) {}

    void Put(std::size_t k, std::span<const std::uint8_t> record) {
        if (k == failAt) throw ToolError("Disk full", "out.def");
        EXPECT_EQ(k, put);
        held_.push_back({k, record});
        heldBytes_ += record.size();
        ++put;
    }
    bool Full() const { return heldBytes_ >= fullAt_; }
    void Flush() {
        for (const auto& [k, bytes] : held_) {
            PageBuffer expected;
            Record(k, expected);
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.data(), expected.data() + expected.size()))
                << "record " << k << " changed before it was written";
        }
        flushed.store(put);
        held_.clear();
        heldBytes_ = 0;
        ++flushes;
    }

    std::size_t put = 0;
    std::atomic<std::size_t> flushed{0};  // records written, read by the threads
    int flushes = 0;
    std::size_t failAt = SIZE_MAX;

private:
    std::size_t fullAt_;
    std::vector<std::pair<std::size_t, std::span<const std::uint8_t>>> held_;
    std::size_t heldBytes_ = 0;
};

// One run of `jobs` into `sink`; its failure, if any, is raised.
void RunInto(const std::vector<FrameJob>& jobs, const FrameEncoder& encoder, int threads, CheckingSink& sink,
             const std::function<void(std::size_t)>& beforeFrame = [](std::size_t) {}) {
    std::exception_ptr failure;
    EncodeFrameRuns({{&jobs, 1}}, encoder, threads,
                    {[&](std::size_t, std::size_t k) { beforeFrame(k); },
                     [&](std::size_t, std::size_t k, std::span<const std::uint8_t> record) { sink.Put(k, record); },
                     [&](std::size_t, std::exception_ptr e) { failure = e; },
                     [&](std::size_t) { return sink.Full(); },
                     [&](std::size_t) { sink.Flush(); }});
    if (failure) std::rethrow_exception(failure);
}

TEST(FrameRecords, ComeInListOrderWithTheThreadsAtMostTheWindowAhead) {
    const std::vector<FrameJob> jobs = Jobs(400);
    for (int threads : {1, 2, 8}) {
        for (std::size_t fullAt : {std::size_t{1}, std::size_t{5000}, std::size_t{1} << 30}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, the sink full at " + std::to_string(fullAt) + " bytes");
            CheckingSink sink(fullAt);
            std::atomic<std::size_t> furthest{0};  // how far ahead of the records written a frame was started
            const FrameEncoder encoder = [&](int, imaging::IndexedImage& picture,
                                             const encoders::FrameOptions& options, PageBuffer& record) {
                const auto k = static_cast<std::size_t>(options.listPosition - 1);
                const std::size_t ahead = k - sink.flushed.load();
                std::size_t seen = furthest.load();
                while (ahead > seen && !furthest.compare_exchange_weak(seen, ahead)) {
                }
                EXPECT_EQ(picture, *jobs[k].image);
                picture.pixels.assign(picture.pixels.size(), 0);  // the thread's own copy
                Record(k, record);
            };
            std::vector<std::size_t> before;
            RunInto(jobs, encoder, threads, sink, [&](std::size_t k) { before.push_back(k); });
            EXPECT_EQ(sink.put, jobs.size());
            EXPECT_EQ(sink.flushed.load(), jobs.size()) << "flushed after the last";
            ASSERT_EQ(before.size(), jobs.size());
            for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(before[k], k);
            EXPECT_LT(furthest.load(), FrameWindow(threads, 16 * 8));
            if (fullAt == 1) {
                EXPECT_EQ(sink.flushes, 400);
            }
            if (fullAt > 400 * 300) {
                EXPECT_GE(sink.flushes, 2) << "held records never fill the window";
            }
            EXPECT_EQ(*jobs[0].image, testing::RandomImage(16, 8, 1)) << "the plan's picture is not changed";
        }
    }
}

TEST(FrameRecords, AFailureEndsTheRunWithoutTheFramesAfterIt) {
    const std::vector<FrameJob> jobs = Jobs(300);
    for (int threads : {1, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        // A frame the encoding refuses: the records before it are put, then its failure.
        std::atomic<int> started{0};
        const FrameEncoder refusing = [&](int, imaging::IndexedImage&, const encoders::FrameOptions& options,
                                          PageBuffer& record) {
            ++started;
            if (options.listPosition == 121) throw encoders::FrameRefused("the frame is too wide");
            Record(static_cast<std::size_t>(options.listPosition - 1), record);
        };
        CheckingSink sink(5000);
        try {
            RunInto(jobs, refusing, threads, sink);
            ADD_FAILURE() << "no failure";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), "Frame 121 (frame121.bmp): the frame is too wide");
            EXPECT_EQ(e.detail(), "frame121.bmp");
        }
        EXPECT_EQ(sink.put, 120u);
        EXPECT_LT(static_cast<std::size_t>(started.load()), 121 + FrameWindow(threads, 16 * 8));

        // The writer fails (a full disk): the run ends there, the threads stopped.
        const FrameEncoder plain = [](int, imaging::IndexedImage&, const encoders::FrameOptions& options,
                                      PageBuffer& record) {
            Record(static_cast<std::size_t>(options.listPosition - 1), record);
        };
        CheckingSink failing(5000);
        failing.failAt = 40;
        try {
            RunInto(jobs, plain, threads, failing);
            ADD_FAILURE() << "no failure";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), "Disk full");
        }
        EXPECT_EQ(failing.put, 40u);
    }
}

// Several runs, records held for each: a run whose flush fails gives its held records back and
// the next run comes out whole.
TEST(FrameRecords, ARunWhoseWriteFailsLeavesTheNextRunWhole) {
    const std::vector<FrameJob> first = Jobs(150), second = Jobs(90);
    const FrameEncoder plain = [](int, imaging::IndexedImage&, const encoders::FrameOptions& options,
                                  PageBuffer& record) {
        Record(static_cast<std::size_t>(options.listPosition - 1), record);
    };
    for (int threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        CheckingSink sinks[2] = {CheckingSink(2000), CheckingSink(2000)};
        std::exception_ptr failures[2];
        int flushes = 0;
        EncodeFrameRuns({{&first, 1}, {&second, 1}}, plain, threads,
                        {[](std::size_t, std::size_t) {},
                         [&](std::size_t r, std::size_t k, std::span<const std::uint8_t> record) { sinks[r].Put(k, record); },
                         [&](std::size_t r, std::exception_ptr e) { failures[r] = e; },
                         [&](std::size_t r) { return sinks[r].Full(); },
                         [&](std::size_t r) {
                             if (r == 0 && ++flushes == 3) throw ToolError("Disk full", "first.def");
                             sinks[r].Flush();
                         }});
        EXPECT_TRUE(failures[0]);
        EXPECT_LT(sinks[0].flushed.load(), first.size());
        EXPECT_FALSE(failures[1]);
        EXPECT_EQ(sinks[1].put, second.size());
        EXPECT_EQ(sinks[1].flushed.load(), second.size());
    }
}

TEST(FrameRecords, TheThreadsFollowTheJobsTheFramesAndTheirSize) {
    // The default: four threads, fewer on fewer processors.
    const int hardware = std::min(4, model::AvailableProcessors());
    struct Case {
        int jobs;
        std::size_t frames;
        std::uint64_t pixels;
        int threads;
        std::uint64_t average = 0;  // the frames' mean size, when known
    };
    const Case cases[] = {
        {0, 500, 32 * 32, 1, 32 * 32},          // terrain tiles: one thread
        {0, 500, 450 * 400, 1, 60 * 60},        // a few large frames among many tiles: by the mean
        {0, 300, 96 * 64, hardware, 96 * 64},   // map objects: as many as pay
        {0, 300, 32 * 32, hardware, 96 * 64},   // a small first frame: by the mean
        {3, 500, 32 * 32, 3, 32 * 32},          // asked for: as many as asked
        {3, 100, 450 * 400, 3},
        {8, 5, 450 * 400, 5},              // never more than there are frames
        {0, 1000, 450 * 400, hardware},    // frames of the usual sizes: as many as pay
        {16, 1000, 450 * 400, 16},         // asked for: as many as asked, more than pay too
        {0, 1, 450 * 400, 1},
        {8, 100, 2048 * 2048, 8},          // asked for: as many as asked
        {0, 100, 65532ull * 4096, 1},      // the largest frames: one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorkerCount(c.jobs, c.frames, c.pixels, c.average), c.threads)
            << c.jobs << " jobs, " << c.frames << " frames of " << c.pixels << " pixels, " << c.average << " on average";
    }
    // Very large frames: fewer threads than processors, at least one.
    const int large = WorkerCount(0, 100, 2048 * 2048);
    EXPECT_GE(large, 1);
    EXPECT_LE(large, std::min(hardware, 8));
}

// A small frame put on a large common canvas is encoded as a picture of the canvas: its work
// counts the canvas, so that the budget of the frames in flight holds for it.
TEST(FrameRecords, AFrameOnTheCommonCanvasCountsTheCanvasInItsWork) {
    imaging::FrameHead head;
    head.width = 10;
    head.height = 10;
    head.fileBytes = 1200;
    encoders::FrameOptions options;
    const std::uint64_t alone = FrameWorkBytes(head, options);
    options.onCanvas = true;
    options.canvasWidth = 4000;
    options.canvasHeight = 3000;
    const std::uint64_t canvasPixels = 4000 * 3000;
    EXPECT_GE(FrameWorkBytes(head, options), alone + 3 * canvasPixels - 2 * 100);
    EXPECT_GE(FrameWorkBytes(imaging::IndexedImage(10, 10), options), 3 * canvasPixels);
}

}  // namespace
}  // namespace spriteloom::compiler
