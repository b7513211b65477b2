#include "compiler/FrameRecords.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <semaphore>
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
                                  job.colours ? *job.colours : kNoColours, job.nearestPixels, work.picture);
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

// Frames handed out in order to a pool of threads, each thread at most `window` frames ahead of
// the record taken. Job k goes into slot k % window: a thread may start job k only once a
// permit of the window is free, that is once the record of job k - window has been released,
// so that slot is free then.
class FramePool {
public:
    FramePool(const std::vector<FrameJob>& jobs, int encodingType, const FrameEncoder& encoder, int threads)
        : jobs_(jobs),
          encodingType_(encodingType),
          encoder_(encoder),
          window_(FrameWindow(threads)),
          slots_(window_),
          free_(static_cast<std::ptrdiff_t>(window_)) {
        workers_.reserve(static_cast<std::size_t>(threads));
        try {
            for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
        } catch (...) {
            Stop();
            throw;
        }
    }
    ~FramePool() { Stop(); }
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // Waits for job k's record; rethrows its failure. The bytes stay until Release(k).
    std::span<const std::uint8_t> Take(std::size_t k) {
        Slot& slot = slots_[k % window_];
        while (slot.state.load(std::memory_order_acquire) == kEmpty) slot.state.wait(kEmpty, std::memory_order_acquire);
        if (slot.error) std::rethrow_exception(slot.error);
        return slot.record.bytes();
    }

    // The record of job k is written: its slot takes the job `window` places on.
    void Release(std::size_t k) {
        Slot& slot = slots_[k % window_];
        slot.record.Clear();
        slot.state.store(kEmpty, std::memory_order_release);
        free_.release();
    }

private:
    static constexpr int kEmpty = 0;
    static constexpr int kDone = 1;

    struct Slot {
        PageBuffer record;
        std::exception_ptr error;
        std::atomic<int> state{kEmpty};
    };

    void Work() {
        FrameWork work;
        while (true) {
            free_.acquire();
            if (stopping_.load(std::memory_order_acquire)) return;
            const std::size_t k = next_.fetch_add(1);
            // Past the end, or past a failed frame.
            if (k >= jobs_.size() || k > failedAt_.load()) return;
            Slot& slot = slots_[k % window_];
            try {
                EncodeOne(jobs_[k], encodingType_, encoder_, work, slot.record);
                slot.error = nullptr;
            } catch (...) {
                slot.error = std::current_exception();
                std::size_t failed = failedAt_.load();
                while (k < failed && !failedAt_.compare_exchange_weak(failed, k)) {
                }
            }
            slot.state.store(kDone, std::memory_order_release);
            slot.state.notify_one();
        }
    }

    void Stop() noexcept {
        stopping_.store(true, std::memory_order_release);  // no new frames are started
        free_.release(static_cast<std::ptrdiff_t>(workers_.size()));  // the threads waiting for a permit go
        for (auto& worker : workers_) {
            if (worker.joinable()) worker.join();
        }
    }

    const std::vector<FrameJob>& jobs_;
    const int encodingType_;
    const FrameEncoder& encoder_;
    const std::size_t window_;
    std::vector<Slot> slots_;
    std::counting_semaphore<> free_;
    std::atomic<std::size_t> next_{0};
    // The first failed frame: no frame after it is started.
    std::atomic<std::size_t> failedAt_{SIZE_MAX};
    std::atomic<bool> stopping_{false};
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

std::size_t FrameWindow(int threads) { return 2 * static_cast<std::size_t>(std::max(threads, 1)) + 2; }

void EncodeFrameRecords(const std::vector<FrameJob>& jobs, int encodingType, const FrameEncoder& encoder, int threads,
                        const std::function<void(std::size_t)>& beforeFrame,
                        const std::function<void(std::size_t, std::span<const std::uint8_t>)>& take) {
    if (threads <= 1) {
        FrameWork work;
        PageBuffer record;
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            beforeFrame(k);
            EncodeOne(jobs[k], encodingType, encoder, work, record);
            take(k, record.bytes());
        }
        return;
    }
    FramePool pool(jobs, encodingType, encoder, threads);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        beforeFrame(k);
        take(k, pool.Take(k));
        pool.Release(k);
    }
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
