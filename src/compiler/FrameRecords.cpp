#include "compiler/FrameRecords.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "compiler/FrameSource.h"
#include "imaging/BmpFile.h"
#include "imaging/CanvasPlacement.h"
#include "imaging/CropCheck.h"
#include "imaging/FrameBytes.h"
#include "imaging/FrameFile.h"
#include "model/FileNamePart.h"
#include "model/Processors.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

// What a thread keeps from frame to frame: the bytes of the frame file it read last and the
// picture decoded from them, whose storage the next frame reuses.
struct FrameWork {
    PageBuffer file;
    imaging::IndexedImage picture;
    DefReaders defs;  // the DEFs its frames were taken from, open
};

void EncodeOne(const FrameJob& job, int encodingType, const FrameEncoder& encoder, FrameWork& work,
               PageBuffer& record) {
    static const imaging::ColourMapping kNoColours;
    if (job.image) {
        imaging::ReservePixels(work.picture, job.image->pixels.size());
        work.picture = *job.image;
    } else if (!job.source.IsFile()) {
        work.picture = ReadSourceImage({job.path, job.source}, job.colours ? *job.colours : kNoColours,
                                       job.nearestPixels, job.softPixels, job.fourthByte, &work.defs);
    } else {
        std::span<const std::uint8_t> bytes;
        if (!job.held || !job.held->ReadInto(work.file, bytes)) bytes = imaging::ReadFrameFile(job.path, work.file);
        imaging::DecodeFrameImage(bytes, job.path.string(),
                                  job.colours ? *job.colours : kNoColours, job.nearestPixels, work.picture,
                                  job.softPixels, job.fourthByte);
    }
    if (job.options.onCanvas) {
        try {
            work.picture = imaging::PlaceOnCanvas(work.picture, {job.options.canvasWidth, job.options.canvasHeight},
                                                  job.options.canvasAnchor);
        } catch (const ToolError& e) {
            throw ToolError("Frame " + std::to_string(job.options.listPosition) + " (" +
                                model::FileNamePart(job.path.string()) + "): " + e.text(),
                            job.path.string());
        }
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

// A thread keeps its buffers for the next frame only while they are small: a very large frame's
// memory goes back once it is done, so that the budget of the frames in flight holds.
void Trim(FrameWork& work) noexcept {
    if (work.file.capacity() > kKeptFrameBuffer) work.file = PageBuffer();
    if (work.picture.pixels.capacity() > kKeptFrameBuffer) work.picture = imaging::IndexedImage();
}

void Trim(PageBuffer& record) noexcept {
    if (record.capacity() > kKeptFrameBuffer)
        record = PageBuffer();
    else
        record.Clear();
}

// Encodes a job, whatever happens with the thread's buffers trimmed afterwards.
void EncodeAndTrim(const FrameJob& job, int encodingType, const FrameEncoder& encoder, FrameWork& work,
                   PageBuffer& record) {
    try {
        EncodeOne(job, encodingType, encoder, work, record);
    } catch (...) {
        Trim(work);
        throw;
    }
    Trim(work);
}

// The frames of every run handed out in order to a pool of threads, each thread at most
// `window` frames ahead of the record taken. The jobs of all runs are counted one after the
// other; job g goes into slot g % window: a thread may start job g only once a permit of the
// window is free, that is once the record of job g - window has been released, so that slot is
// free then. A job starts only while the frames under way (started and not taken; a frame done
// counts with its record only) leave room for its workBytes in kFramesInFlightBytes, or when
// none is under way. A job of a run that has failed before it is not encoded: its slot is marked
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

    // Waits for job k's record of run r; rethrows its failure. The bytes stay until released;
    // from here on they no longer count as a frame under way.
    std::span<const std::uint8_t> Take(std::size_t r, std::size_t k, std::size_t /*held*/) {
        Slot& slot = Wait(Job(r, k));
        LeavesTheBudget(slot, 0);
        if (slot.error) std::rethrow_exception(slot.error);
        return slot.record.bytes();
    }

    // The records of jobs `from` to `to` of run r are written: their slots take the jobs
    // `window` places on, and as many threads may go on (one wake-up for the batch).
    void Release(std::size_t r, std::size_t from, std::size_t to) { ReleaseJobs(Job(r, from), Job(r, to)); }

    // Run r failed at its job k: no job after it is started. The records held from `first` on
    // are given back as they are, the failed one and the rest of the run's once done (or
    // skipped).
    void Abandon(std::size_t r, std::size_t first, std::size_t k) {
        LowerTo(failedAt_[r], k);
        if (first < k) ReleaseJobs(Job(r, first), Job(r, k - 1));
        for (; k < runs_[r].jobs->size(); ++k) {
            Slot& slot = Wait(Job(r, k));
            LeavesTheBudget(slot, 0);
            ReleaseJobs(Job(r, k), Job(r, k));
        }
    }

private:
    static constexpr int kEmpty = 0;
    static constexpr int kDone = 1;

    struct Slot {
        PageBuffer record;
        std::exception_ptr error;
        int state = kEmpty;      // under lock_
        std::uint64_t cost = 0;  // what it counts among the frames under way, under lock_
    };

    static void LowerTo(std::atomic<std::size_t>& value, std::size_t k) {
        std::size_t seen = value.load();
        while (k < seen && !value.compare_exchange_weak(seen, k)) {
        }
    }

    const FrameJob& JobAt(std::size_t g, std::size_t* run = nullptr, std::size_t* index = nullptr) const {
        const std::size_t r =
            static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), g) - starts_.begin()) - 1;
        if (run) *run = r;
        if (index) *index = g - starts_[r];
        return (*runs_[r].jobs)[g - starts_[r]];
    }

    void ReleaseJobs(std::size_t from, std::size_t to) {
        for (std::size_t g = from; g <= to; ++g) {
            Slot& slot = slots_[g % window_];
            Trim(slot.record);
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

    Slot& Wait(std::size_t g) {
        Slot& slot = slots_[g % window_];
        std::unique_lock<std::mutex> hold(lock_);
        done_.wait(hold, [&] { return slot.state != kEmpty; });
        return slot;
    }

    // Under lock_: whether the next job may start now.
    bool MayStart() {
        if (next_ >= total_) return true;  // to end the thread
        if (free_ == 0) return false;
        const std::uint64_t cost = JobAt(next_).workBytes;
        if (inFlight_ == 0 || inFlight_ + cost <= kFramesInFlightBytes) return true;
        waitingForBudget_ = true;
        return false;
    }

    // A slot's cost goes down to `kept`: the threads waiting for room in the budget (and only
    // those, so that small frames wake nobody) look again.
    void LeavesTheBudget(Slot& slot, std::uint64_t kept) {
        bool wake = false;
        {
            std::lock_guard<std::mutex> hold(lock_);
            kept = std::min(kept, slot.cost);
            inFlight_ -= slot.cost - kept;
            slot.cost = kept;
            wake = waitingForBudget_;
            waitingForBudget_ = false;
        }
        if (wake) freed_.notify_all();
    }

    void Work() {
        FrameWork work;
        while (true) {
            std::size_t g = 0;
            {
                std::unique_lock<std::mutex> hold(lock_);
                freed_.wait(hold, [&] { return stopping_ || MayStart(); });
                if (stopping_ || next_ >= total_) {
                    hold.unlock();
                    freed_.notify_all();  // the other threads end too
                    return;
                }
                g = next_++;
                --free_;
                const std::uint64_t cost = JobAt(g).workBytes;
                slots_[g % window_].cost = cost;
                inFlight_ += cost;
            }
            std::size_t r = 0, k = 0;
            const FrameJob& job = JobAt(g, &r, &k);
            Slot& slot = slots_[g % window_];
            // Past a failed frame of its run: skipped.
            if (k <= failedAt_[r].load()) {
                try {
                    EncodeAndTrim(job, runs_[r].encodingType, encoder_, work, slot.record);
                } catch (...) {
                    slot.error = std::current_exception();
                    LowerTo(failedAt_[r], k);
                }
            }
            // Done, it holds its record alone.
            LeavesTheBudget(slot, slot.record.capacity());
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
    std::condition_variable freed_;  // a permit or room in the budget is free, or the pool stops
    std::size_t free_ = 0;           // permits free, under lock_
    std::uint64_t inFlight_ = 0;     // the costs of the frames under way, under lock_
    bool waitingForBudget_ = false;  // a thread waits for room in the budget, under lock_
    bool stopping_ = false;          // under lock_
    std::size_t next_ = 0;           // the next job to start, under lock_
    std::vector<std::thread> workers_;
};

// One thread: each frame read and encoded on the calling thread when its record is asked for,
// into one of the buffers held for a flush.
class FramesInline {
public:
    FramesInline(const std::vector<FrameRun>& runs, const FrameEncoder& encoder, std::size_t held)
        : runs_(runs), encoder_(encoder), records_(held) {}

    std::span<const std::uint8_t> Take(std::size_t r, std::size_t k, std::size_t held) {
        PageBuffer& record = records_[held];
        EncodeAndTrim((*runs_[r].jobs)[k], runs_[r].encodingType, encoder_, work_, record);
        return record.bytes();
    }
    void Release(std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t i = 0; i <= to - from; ++i) Trim(records_[i]);
    }
    // Nothing of a failed run is under way.
    void Abandon(std::size_t, std::size_t, std::size_t) {}

private:
    const std::vector<FrameRun>& runs_;
    const FrameEncoder& encoder_;
    FrameWork work_;
    std::vector<PageBuffer> records_;
};

// Hands every run's records to `calls` in order, from either source: the one loop of taking,
// flushing and failing.
template <class Frames>
void TakeRecords(const std::vector<FrameRun>& runs, Frames& frames, const FrameRunCalls& calls, std::size_t holdAtMost) {
    const bool holding = calls.flush != nullptr;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t count = runs[r].jobs->size();
        std::size_t k = 0;
        std::size_t first = 0;  // the first record of the run not given back
        std::exception_ptr failure;
        try {
            for (; k < count; ++k) {
                calls.beforeFrame(r, k);
                calls.take(r, k, frames.Take(r, k, k - first));
                const std::size_t held = k + 1 - first;
                if (held == holdAtMost || k + 1 == count || (calls.full && calls.full(r))) {
                    if (holding) calls.flush(r);
                    frames.Release(r, first, k);
                    first = k + 1;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        calls.ended(r, failure);
        if (!failure) continue;
        // The last run has nothing after it to wait for.
        if (r + 1 == runs.size()) return;
        frames.Abandon(r, first, k);
    }
}

}  // namespace

namespace {

std::uint64_t WorkBytes(std::uint64_t read, std::uint64_t pixels, bool trueColour, const encoders::FrameOptions& options) {
    const std::uint64_t fixed =
        options.fixedSize ? static_cast<std::uint64_t>(options.fixedWidth) * static_cast<std::uint64_t>(options.fixedHeight) : 0;
    // A frame put on the common canvas is encoded as a picture of the canvas's size.
    const std::uint64_t placed =
        options.onCanvas ? std::uint64_t{options.canvasWidth} * std::uint64_t{options.canvasHeight} : 0;
    const std::uint64_t canvas = std::max(fixed, placed);
    // The picture, its true-colour form, the picture on the common canvas, and the encoding's
    // work and record over the larger of the picture and the canvas.
    return read + pixels * (trueColour ? 5 : 1) + placed + 2 * std::max(pixels, canvas) + (std::uint64_t{64} << 10);
}

}  // namespace

std::uint64_t FrameWorkBytes(const std::optional<imaging::FrameHead>& head, const encoders::FrameOptions& options) {
    if (!head) return WorkBytes(imaging::MaxFramePixelBytes * 4, imaging::MaxFramePixelBytes, true, options);
    return WorkBytes(head->fileBytes, std::uint64_t{head->width} * head->height, head->trueColour, options);
}

std::uint64_t FrameWorkBytes(const imaging::IndexedImage& picture, const encoders::FrameOptions& options) {
    return WorkBytes(0, static_cast<std::uint64_t>(picture.width) * static_cast<std::uint64_t>(picture.height), false,
                     options);
}

int WorkerCount(int jobs, std::size_t frames, std::uint64_t framePixels, std::uint64_t averagePixels) {
    // By default no more threads than pay: the records are written in order by the calling
    // thread, and past about four readers and encoders the others mostly wait for it, for the
    // pool's lock and for the page cache (the speed-up ends at 4 to 6 threads for small and
    // large projects alike, and more threads only cost); fewer on fewer processors.
    constexpr std::size_t kThreadsThatPay = 4;
    std::size_t n = jobs > 0 ? static_cast<std::size_t>(jobs)
                             : std::min<std::size_t>(kThreadsThatPay, static_cast<std::size_t>(model::AvailableProcessors()));
    if (jobs <= 0 && framePixels > 0) {
        // Each thread works through about three times a frame's pixels (the file, the picture,
        // the record); past this much in all, more threads of very large frames only wait for
        // memory.
        constexpr std::uint64_t kFrameWorkBytes = std::uint64_t{64} << 20;
        n = std::min<std::uint64_t>(n, std::max<std::uint64_t>(1, kFrameWorkBytes / (3 * framePixels)));
    }
    // Small frames (terrain tiles of 32 x 32: 6.0 ms on one thread, 6.9 to 7.2 ms on two to four;
    // map objects of 96 x 64: 6.6 ms on one, 5.3 ms on three).
    if (jobs <= 0 && averagePixels > 0 && averagePixels < kFewPixels) n = 1;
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
    const std::size_t holdAtMost = calls.flush ? std::max<std::size_t>(window / 2, 1) : 1;
    if (threads <= 1) {
        FramesInline frames(runs, encoder, holdAtMost);
        TakeRecords(runs, frames, calls, holdAtMost);
        return;
    }
    FramePool pool(runs, encoder, threads, window);
    TakeRecords(runs, pool, calls, holdAtMost);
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
