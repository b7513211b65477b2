#include "compiler/FrameRecords.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "imaging/CropCheck.h"
#include "imaging/FrameBytes.h"
#include "imaging/FrameFile.h"
#include "model/FileNamePart.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

// What a thread keeps from frame to frame: the bytes of the frame file it read last and the
// picture decoded from them, whose storage the next frame reuses.
struct FrameWork {
    PageBuffer file;
    imaging::IndexedImage picture;
};

void EncodeOne(const FrameJob& job, int encodingType, const FrameEncoder& encoder, FrameWork& work,
               PageBuffer& record) {
    static const imaging::ColourMapping kNoColours;
    if (job.image) {
        work.picture = *job.image;
    } else {
        imaging::DecodeFrameImage(imaging::ReadFrameFile(job.path, work.file), job.path.string(),
                                  job.colours ? *job.colours : kNoColours, job.nearestPixels, work.picture,
                                  job.softPixels);
    }
    // The crop that encodings 1 and 3 make: does it cut away a part of the picture as read?
    if (job.crop && job.options.fixedSize && (encodingType == 1 || encodingType == 3)) {
        *job.crop = {imaging::CropCutsPicture(work.picture, job.options.fixedWidth, job.options.fixedHeight),
                     work.picture.width, work.picture.height};
    }
    try {
        encoder(encodingType, work.picture, job.options, record);
    } catch (const encoders::FrameRefused& refused) {
        throw ToolError("Frame " + std::to_string(job.options.listPosition) + " (" +
                            model::FileNamePart(job.path.string()) + "): " + refused.text(),
                        job.path.string());
    }
}

// The frames of every run handed out in order to a pool of threads, each thread at most
// `window` frames ahead of the record taken. The jobs of all runs are counted one after the
// other; job g goes into slot g % window: a thread may start job g only once a permit of the
// window is free, that is once the record of job g - window has been released, so that slot is
// free then. A job of a run that has failed before it is not encoded: its slot is marked
// skipped.
//
// The waits are on a mutex and condition variables: std::atomic::wait and std::counting_semaphore
// lose wake-ups in libstdc++ 12 where it has no futex to wait on (MinGW, for Windows), which left
// the pool waiting for ever.
class FramePool {
public:
    FramePool(const std::vector<FrameRun>& runs, const FrameEncoder& encoder, int threads, std::size_t window)
        : runs_(runs),
          encoder_(encoder),
          window_(window),
          slots_(window_),
          failedAt_(runs.size()) {
        std::size_t total = 0;
        for (const FrameRun& run : runs) {
            starts_.push_back(total);
            total += run.jobs->size();
        }
        total_ = total;
        for (auto& failed : failedAt_) failed.store(SIZE_MAX);
        workers_.reserve(static_cast<std::size_t>(threads));
        try {
            for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
        } catch (...) {
            Stop();
            throw;
        }
        // Only once every thread is there: threads that work meanwhile (and map memory for their
        // buffers) hold up the making of the others, by several ms for 15 threads.
        {
            std::lock_guard<std::mutex> hold(lock_);
            free_ = window_;
        }
        freed_.notify_all();
    }
    ~FramePool() { Stop(); }
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // The global number of job k of run r.
    std::size_t Job(std::size_t r, std::size_t k) const { return starts_[r] + k; }

    // Waits for job g's record; rethrows its failure. The bytes stay until it is released.
    std::span<const std::uint8_t> Take(std::size_t g) {
        Slot& slot = Wait(g);
        if (slot.error) std::rethrow_exception(slot.error);
        return slot.record.bytes();
    }

    // Waits until job g is done or skipped, then releases it: a job of a failed run.
    void Drop(std::size_t g) {
        Wait(g);
        Release(g);
    }

    // The records of jobs `from` to `to` are written: their slots take the jobs `window` places
    // on, and as many threads may go on (one wake-up for the batch).
    void Release(std::size_t from, std::size_t to) {
        for (std::size_t g = from; g <= to; ++g) {
            Slot& slot = slots_[g % window_];
            slot.record.Clear();
            slot.error = nullptr;
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            for (std::size_t g = from; g <= to; ++g) slots_[g % window_].state = kEmpty;
            free_ += to - from + 1;
        }
        if (to > from)
            freed_.notify_all();
        else
            freed_.notify_one();
    }
    void Release(std::size_t g) { Release(g, g); }

    // Run r failed at its job k: no job after it is started.
    void Fail(std::size_t r, std::size_t k) { LowerTo(failedAt_[r], k); }

private:
    static constexpr int kEmpty = 0;
    static constexpr int kDone = 1;

    struct Slot {
        PageBuffer record;
        std::exception_ptr error;
        int state = kEmpty;  // under lock_
    };

    static void LowerTo(std::atomic<std::size_t>& value, std::size_t k) {
        std::size_t seen = value.load();
        while (k < seen && !value.compare_exchange_weak(seen, k)) {
        }
    }

    Slot& Wait(std::size_t g) {
        Slot& slot = slots_[g % window_];
        std::unique_lock<std::mutex> hold(lock_);
        done_.wait(hold, [&] { return slot.state != kEmpty; });
        return slot;
    }

    void Work() {
        FrameWork work;
        while (true) {
            {
                std::unique_lock<std::mutex> hold(lock_);
                freed_.wait(hold, [&] { return free_ > 0 || stopping_; });
                if (stopping_) return;
                --free_;
            }
            const std::size_t g = next_.fetch_add(1);
            if (g >= total_) return;
            const std::size_t r =
                static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), g) - starts_.begin()) - 1;
            const std::size_t k = g - starts_[r];
            Slot& slot = slots_[g % window_];
            // Past a failed frame of its run: skipped.
            if (k <= failedAt_[r].load()) {
                try {
                    EncodeOne((*runs_[r].jobs)[k], runs_[r].encodingType, encoder_, work, slot.record);
                } catch (...) {
                    slot.error = std::current_exception();
                    LowerTo(failedAt_[r], k);
                }
            }
            {
                std::lock_guard<std::mutex> hold(lock_);
                slot.state = kDone;
            }
            done_.notify_all();
        }
    }

    void Stop() noexcept {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;  // no new frames are started
        }
        freed_.notify_all();  // the threads waiting for a permit go
        for (auto& worker : workers_) {
            if (worker.joinable()) worker.join();
        }
    }

    const std::vector<FrameRun>& runs_;
    const FrameEncoder& encoder_;
    const std::size_t window_;
    std::vector<Slot> slots_;
    std::vector<std::size_t> starts_;  // the global number of each run's first job
    std::size_t total_ = 0;
    // Each run's first failed frame: no frame of the run after it is started.
    std::vector<std::atomic<std::size_t>> failedAt_;
    std::mutex lock_;
    std::condition_variable done_;   // a slot's record is done (or skipped)
    std::condition_variable freed_;  // a permit is free, or the pool stops
    std::size_t free_ = 0;           // permits free, under lock_
    bool stopping_ = false;          // under lock_
    std::atomic<std::size_t> next_{0};
    std::vector<std::thread> workers_;
};

}  // namespace

int WorkerCount(int jobs, std::size_t frames, std::uint64_t framePixels) {
    std::size_t n = jobs > 0 ? static_cast<std::size_t>(jobs) : std::thread::hardware_concurrency();
    if (jobs <= 0 && framePixels > 0) {
        // Each thread works through about three times a frame's pixels (the file, the picture,
        // the record); past this much in all, more threads of very large frames only wait for
        // memory.
        constexpr std::uint64_t kFrameWorkBytes = std::uint64_t{64} << 20;
        n = std::min<std::uint64_t>(n, std::max<std::uint64_t>(1, kFrameWorkBytes / (3 * framePixels)));
    }
    n = std::clamp<std::size_t>(n, 1, std::max<std::size_t>(frames, 1));
    return static_cast<int>(n);
}

std::size_t FrameWindow(int threads, std::uint64_t framePixels) {
    const auto n = static_cast<std::size_t>(std::max(threads, 1));
    // Enough for every thread to have a frame under way and a few done while the records before
    // them are gathered; for very large frames, about 32 MiB of records (one a thread and two
    // more at least).
    const std::uint64_t fit = (std::uint64_t{32} << 20) / std::max<std::uint64_t>(framePixels, 1);
    return std::clamp<std::size_t>(static_cast<std::size_t>(std::min<std::uint64_t>(fit, 4 * n + 4)), n + 2, 4 * n + 4);
}

void EncodeFrameRuns(const std::vector<FrameRun>& runs, const FrameEncoder& encoder, int threads,
                     const FrameRunCalls& calls) {
    std::uint64_t framePixels = 0;  // the largest first frame, read by the plans
    for (const FrameRun& run : runs) {
        if (run.jobs->empty() || !run.jobs->front().image) continue;
        const imaging::IndexedImage& first = *run.jobs->front().image;
        framePixels = std::max<std::uint64_t>(framePixels, static_cast<std::uint64_t>(first.width) * first.height);
    }
    const std::size_t window = FrameWindow(threads, framePixels);
    // Records held for a flush never fill the window: the threads keep at least half of it to
    // work ahead with. Without a flush, each record goes back once taken.
    const bool holding = calls.flush != nullptr;
    const std::size_t holdAtMost = holding ? std::max<std::size_t>(window / 2, 1) : 1;
    auto flushNow = [&](std::size_t r, std::size_t held, bool last) {
        return held == holdAtMost || last || (calls.full && calls.full(r));
    };
    if (threads <= 1) {
        FrameWork work;
        std::vector<PageBuffer> records(holdAtMost);
        for (std::size_t r = 0; r < runs.size(); ++r) {
            std::exception_ptr failure;
            try {
                const std::vector<FrameJob>& jobs = *runs[r].jobs;
                std::size_t held = 0;
                for (std::size_t k = 0; k < jobs.size(); ++k) {
                    calls.beforeFrame(r, k);
                    PageBuffer& record = records[held];
                    EncodeOne(jobs[k], runs[r].encodingType, encoder, work, record);
                    calls.take(r, k, record.bytes());
                    if (flushNow(r, ++held, k + 1 == jobs.size())) {
                        if (holding) calls.flush(r);
                        held = 0;
                    }
                }
            } catch (...) {
                failure = std::current_exception();
            }
            calls.ended(r, failure);
        }
        return;
    }
    FramePool pool(runs, encoder, threads, window);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t count = runs[r].jobs->size();
        std::size_t k = 0;
        std::size_t first = 0;  // the first record of the run not given back
        std::exception_ptr failure;
        try {
            for (; k < count; ++k) {
                calls.beforeFrame(r, k);
                calls.take(r, k, pool.Take(pool.Job(r, k)));
                if (flushNow(r, k + 1 - first, k + 1 == count)) {
                    if (holding) calls.flush(r);
                    pool.Release(pool.Job(r, first), pool.Job(r, k));
                    first = k + 1;
                }
            }
        } catch (...) {
            failure = std::current_exception();
            pool.Fail(r, k);
        }
        calls.ended(r, failure);
        if (!failure) continue;
        // The last run has nothing after it to wait for.
        if (r + 1 == runs.size()) return;
        // The records held are given back as they are, the failed one and the rest once done
        // (or skipped).
        if (first < k) pool.Release(pool.Job(r, first), pool.Job(r, k - 1));
        for (; k < count; ++k) pool.Drop(pool.Job(r, k));
    }
}

void EncodeFrameRecords(const std::vector<FrameJob>& jobs, int encodingType, const FrameEncoder& encoder, int threads,
                        const std::function<void(std::size_t)>& beforeFrame,
                        const std::function<void(std::size_t, std::span<const std::uint8_t>)>& take) {
    std::exception_ptr failure;
    EncodeFrameRuns({{&jobs, encodingType}}, encoder, threads,
                    {[&](std::size_t, std::size_t k) { beforeFrame(k); },
                     [&](std::size_t, std::size_t k, std::span<const std::uint8_t> record) { take(k, record); },
                     [&](std::size_t, std::exception_ptr e) { failure = e; }});
    if (failure) std::rethrow_exception(failure);
}

std::vector<std::vector<std::uint8_t>> EncodeFrameRecords(const std::vector<FrameJob>& jobs, int encodingType,
                                                          const FrameEncoder& encoder, int threads,
                                                          const std::function<void(std::size_t)>& beforeFrame) {
    std::vector<std::vector<std::uint8_t>> records;
    records.reserve(jobs.size());
    EncodeFrameRecords(jobs, encodingType, encoder, threads, beforeFrame,
                       [&](std::size_t, std::span<const std::uint8_t> record) {
                           records.emplace_back(record.begin(), record.end());
                       });
    return records;
}

}  // namespace spriteloom::compiler
