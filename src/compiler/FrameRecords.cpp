#include "compiler/FrameRecords.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "compiler/FrameNames.h"
#include "model/FileNamePart.h"
#include "imaging/FrameBytes.h"
#include "imaging/FrameFile.h"

namespace spriteloom::compiler {

namespace {

std::vector<std::uint8_t> EncodeOne(const FrameJob& job, int encodingType, const FrameEncoder& encoder) {
    static const imaging::ColourMapping kNoColours;
    imaging::IndexedImage read;
    PageBuffer bytes;
    if (!job.image) {
        imaging::DecodeFrameImage(imaging::ReadFrameFile(job.path, bytes), job.path.string(),
                                  job.colours ? *job.colours : kNoColours, job.nearestPixels, read);
    }
    const imaging::IndexedImage& frame = job.image ? *job.image : read;
    try {
        return encoder(encodingType, frame, job.options);
    } catch (const encoders::FrameRefused& refused) {
        throw ToolError("Frame " + std::to_string(job.options.listPosition) + " (" +
                            model::FileNamePart(job.path.string()) + "): " + refused.text(),
                        job.path.string());
    }
}

// Frames handed out in order to a pool of threads; the results are taken in order.
class FramePool {
public:
    FramePool(const std::vector<FrameJob>& jobs, int encodingType, const FrameEncoder& encoder, int threads)
        : jobs_(jobs), encodingType_(encodingType), encoder_(encoder), slots_(jobs.size()) {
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

    // Waits for job k's record; rethrows its failure.
    std::vector<std::uint8_t> Take(std::size_t k) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return slots_[k].done; });
        Slot& slot = slots_[k];
        if (slot.error) std::rethrow_exception(slot.error);
        return std::move(slot.record);
    }

private:
    struct Slot {
        bool done = false;
        std::vector<std::uint8_t> record;
        std::exception_ptr error;
    };

    void Work() {
        while (true) {
            const std::size_t k = next_.fetch_add(1);
            // Past the end, past a failed frame, or the run is over.
            if (k >= slots_.size() || k > failedAt_.load() || stopping_.load()) return;
            Slot result;
            try {
                result.record = EncodeOne(jobs_[k], encodingType_, encoder_);
            } catch (...) {
                result.error = std::current_exception();
                std::size_t failed = failedAt_.load();
                while (k < failed && !failedAt_.compare_exchange_weak(failed, k)) {
                }
            }
            result.done = true;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slots_[k] = std::move(result);
            }
            done_.notify_all();
        }
    }

    void Stop() noexcept {
        stopping_.store(true);  // no new frames are started
        for (auto& worker : workers_) {
            if (worker.joinable()) worker.join();
        }
    }

    const std::vector<FrameJob>& jobs_;
    const int encodingType_;
    const FrameEncoder& encoder_;
    std::vector<Slot> slots_;
    std::atomic<std::size_t> next_{0};
    // The first failed frame: no frame after it is started.
    std::atomic<std::size_t> failedAt_{SIZE_MAX};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
};

}  // namespace

int WorkerCount(int jobs, std::size_t frames) {
    std::size_t n = jobs > 0 ? static_cast<std::size_t>(jobs) : std::thread::hardware_concurrency();
    n = std::clamp<std::size_t>(n, 1, std::max<std::size_t>(frames, 1));
    return static_cast<int>(n);
}

std::vector<std::vector<std::uint8_t>> EncodeFrameRecords(const std::vector<FrameJob>& jobs, int encodingType,
                                                          const FrameEncoder& encoder, int threads,
                                                          const std::function<void(std::size_t)>& beforeFrame) {
    std::vector<std::vector<std::uint8_t>> records;
    records.reserve(jobs.size());
    if (threads <= 1) {
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            beforeFrame(k);
            records.push_back(EncodeOne(jobs[k], encodingType, encoder));
        }
        return records;
    }
    FramePool pool(jobs, encodingType, encoder, threads);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        beforeFrame(k);
        records.push_back(pool.Take(k));
    }
    return records;
}

}  // namespace spriteloom::compiler
