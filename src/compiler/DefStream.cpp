#include "compiler/DefStream.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "compiler/DefContainer.h"
#include "compiler/FrameGroups.h"
#include "compiler/FrameRecords.h"
#include "model/FileIo.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

// The records in list order from where the first one goes, gathered into writes of about 1 MiB
// straight from the buffers they were coded in (which stay untouched until Flush). No record is
// written past 4 GiB.
class RecordWriter {
public:
    // `concerned` is what a DEF too large is reported about: the project, or the DEF itself.
    RecordWriter(AtomicFileWriter& writer, std::uint64_t firstRecord, std::string concerned)
        : writer_(writer), at_(firstRecord), concerned_(std::move(concerned)) {}

    void Put(std::span<const std::uint8_t> record) {
        if (!RecordFits(at_, record.size())) throw DefTooLarge(concerned_);
        at_ += record.size();
        pending_.push_back(record);
        pendingBytes_ += record.size();
    }
    bool Full() const { return pendingBytes_ >= kChunk; }
    void Flush() {
        if (pending_.empty()) return;
        writer_.Write(pending_);
        pending_.clear();
        pendingBytes_ = 0;
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    AtomicFileWriter& writer_;
    std::uint64_t at_;  // where the next record goes
    std::string concerned_;
    std::vector<std::span<const std::uint8_t>> pending_;
    std::size_t pendingBytes_ = 0;
};

// The DEF replaces whatever file its name holds; the project it is compiled from is never one.
void CheckDefIsNoSource(const std::filesystem::path& def, const std::vector<std::filesystem::path>& sources) {
    const std::optional<FileIdentity> file = IdentityOf(def);
    if (!file) return;
    for (const std::filesystem::path& source : sources) {
        if (IdentityOf(source) == file)
            throw ToolError("The DEF file would replace the project; give the DEF another name", def.string());
    }
}

}  // namespace

namespace {

// One plan's DEF while its records come: opened when its first record is about to be taken,
// the records streamed from where the first one goes, and the header and the group blocks,
// whose offsets follow from the records' sizes, written at the end.
class PlanWriter {
public:
    PlanWriter(const CompilePlan& plan, CompileGauge& gauge)
        : plan_(plan),
          gauge_(gauge),
          step_(gauge::EntryStep(plan.listEntries)),
          nearestPixels_(plan.FrameCount(), 0),
          softPixels_(plan.FrameCount(), 0),
          crops_(plan.FrameCount()) {
        jobs_.reserve(plan.FrameCount());
        for (const PlannedGroup& group : plan.groups) {
            for (const PlannedFrame& frame : group.frames) {
                jobs_.push_back({frame.file, frame.options, jobs_.empty() ? plan.firstFrame : nullptr, &plan.colours,
                                 &nearestPixels_[jobs_.size()], &crops_[jobs_.size()], &softPixels_[jobs_.size()]});
                jobEntry_.push_back(frame.options.listPosition - 1);
            }
        }
    }

    const std::vector<FrameJob>& jobs() const { return jobs_; }

    std::uint64_t FramePixels() const {
        return plan_.firstFrame ? static_cast<std::uint64_t>(plan_.firstFrame->width) * plan_.firstFrame->height : 0;
    }

    void Open(const CompileOptions& options) {
        CheckDefIsNoSource(plan_.output, options.sources);
        writer_ = std::make_unique<AtomicFileWriter>(plan_.output);
        firstRecord_ = FirstRecordOffset(plan_.groups.size(), plan_.FrameCount());
        const std::string concerned = (options.sources.empty() ? plan_.output : options.sources.front()).string();
        if (firstRecord_ > MaxDefSize) throw DefTooLarge(concerned);
        writer_->Skip(firstRecord_);
        gauge_.Set(gauge::kHeaderWritten);
        records_ = std::make_unique<RecordWriter>(*writer_, firstRecord_, concerned);
        sizes_.reserve(jobs_.size());
    }

    // Every entry moves the gauge, separators too, in list order.
    void BeforeFrame(std::size_t k, const CompileOptions& options) {
        if (k == 0) Open(options);
        MoveGaugeTo(jobEntry_[k]);
    }

    // The record's bytes stay in place until Flush().
    void Take(std::span<const std::uint8_t> record) {
        records_->Put(record);
        sizes_.push_back(record.size());
    }
    bool Full() const { return records_->Full(); }
    void Flush() { records_->Flush(); }

    // The last record is taken: the header and the group blocks go in.
    void Finish() {
        MoveGaugeTo(plan_.listEntries - 1);
        records_->Flush();
        layout_ = LayoutDef(plan_.groups.size(), sizes_);
        std::vector<GroupBlock> blocks(plan_.groups.size());
        for (std::size_t g = 0; g < plan_.groups.size(); ++g) {
            blocks[g].id = plan_.groups[g].id;
            for (const PlannedFrame& frame : plan_.groups[g].frames) blocks[g].names.push_back(frame.name);
        }
        std::vector<std::uint8_t> head;
        head.reserve(firstRecord_);
        AppendDefHeader(head, plan_.header);
        const std::vector<std::uint8_t> groupBlocks = GroupBlockBytes(blocks, layout_);
        head.insert(head.end(), groupBlocks.begin(), groupBlocks.end());
        gauge_.Add(gauge::kFinishingStep);
        writer_->WriteAt(0, head);
        gauge_.Add(gauge::kFinishingStep);
    }

    // The DEF synced and renamed over its name; on any thread (the gauge is not moved).
    void Commit() { writer_->Commit(); }

    // After the commit, on the calling thread.
    CompileResult Committed() {
        gauge_.Add(gauge::kFinishingStep);
        gauge_.Add(gauge::kFinishingStep);
        gauge_.Set(gauge::kDone);
        gauge_.Set(gauge::kAtRest);
        Close();

        CompileResult result;
        result.written = true;
        result.path = plan_.output;
        result.bytes = layout_.fileSize;
        result.defType = plan_.header.defType;
        result.width = plan_.header.defWidth;
        result.height = plan_.header.defHeight;
        for (const PlannedGroup& group : plan_.groups)
            result.groups.push_back({group.id, static_cast<int>(group.frames.size())});
        for (std::uint64_t n : nearestPixels_) {
            result.nearestPixels += n;
            result.nearestFrames += n > 0 ? 1 : 0;
        }
        // The first frame was put onto the palette by the plan.
        if (!softPixels_.empty()) softPixels_.front() = plan_.firstFrameSoftPixels;
        for (std::uint64_t n : softPixels_) {
            result.softPixels += n;
            result.softFrames += n > 0 ? 1 : 0;
        }
        result.alphaThreshold = plan_.colours.alphaThreshold;
        for (std::size_t k = 0; k < jobs_.size(); ++k) {
            if (crops_[k].cut)
                result.cropped.push_back({jobs_[k].options.listPosition, jobs_[k].path, crops_[k].width, crops_[k].height});
        }
        if (!jobs_.empty()) {
            result.fixedWidth = jobs_.front().options.fixedWidth;
            result.fixedHeight = jobs_.front().options.fixedHeight;
        }
        return result;
    }

    // The run failed, or is done: the file goes (its temporary file with it, unless committed).
    void Close() noexcept {
        records_.reset();
        writer_.reset();
    }

private:
    void MoveGaugeTo(int entry) {
        for (; nextEntry_ <= entry; ++nextEntry_) gauge_.Add(step_);
    }

    const CompilePlan& plan_;
    CompileGauge& gauge_;
    const int step_;
    std::vector<FrameJob> jobs_;
    std::vector<int> jobEntry_;  // the list index of each job's entry
    std::vector<std::uint64_t> nearestPixels_;
    std::vector<std::uint64_t> softPixels_;
    std::vector<CropCut> crops_;
    std::unique_ptr<AtomicFileWriter> writer_;
    std::unique_ptr<RecordWriter> records_;
    std::uint64_t firstRecord_ = 0;
    std::vector<std::uint64_t> sizes_;
    DefLayout layout_;
    int nextEntry_ = 0;
};

// The plans' outcomes, handed to `done` in plan order on the calling thread. With several
// plans, a finished DEF is synced and renamed over its name on a thread of its own while the
// next plans' records are taken: small DEFs spend most of their time in that sync.
class Outcomes {
public:
    Outcomes(std::vector<std::unique_ptr<PlanWriter>>& writers, bool commitAside,
             const std::function<void(std::size_t, PlanOutcome)>& done)
        : writers_(writers), done_(done) {
        const std::size_t threads = commitAside ? std::min<std::size_t>(kCommitThreads, writers.size()) : 0;
        for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { Work(); });
    }
    ~Outcomes() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (auto& thread : threads_) thread.join();
    }
    Outcomes(const Outcomes&) = delete;
    Outcomes& operator=(const Outcomes&) = delete;

    // Plan r's records are all taken (no failure), or it failed.
    void Ended(std::size_t r, std::exception_ptr failure) {
        if (!failure) {
            try {
                writers_[r]->Finish();
                if (threads_.empty()) writers_[r]->Commit();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure) writers_[r]->Close();  // its temporary file goes at once
        std::unique_lock<std::mutex> lock(mutex_);
        const bool aside = !failure && !threads_.empty();
        queue_.push_back({r, failure, !aside});
        if (aside) {
            toCommit_.push_back(&queue_.back());
            changed_.notify_all();
        }
        // A bounded number of DEFs waits for its commit (each holds an open file).
        changed_.wait(lock, [&] { return queue_.size() <= kMostWaiting || queue_.front().over; });
        lock.unlock();
        Deliver(false);
    }

    // Hands the outcomes that are over, from the front; with `all`, waits for every one.
    void Deliver(bool all) {
        while (true) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (all) changed_.wait(lock, [&] { return queue_.empty() || queue_.front().over; });
            if (queue_.empty() || !queue_.front().over) return;
            const Entry entry = queue_.front();
            queue_.pop_front();
            lock.unlock();
            changed_.notify_all();
            PlanOutcome outcome;
            outcome.failure = entry.failure;
            if (!outcome.failure) {
                try {
                    outcome.result = writers_[entry.run]->Committed();
                } catch (...) {
                    outcome.failure = std::current_exception();
                }
            }
            writers_[entry.run]->Close();
            done_(entry.run, std::move(outcome));
        }
    }

private:
    static constexpr std::size_t kCommitThreads = 4;
    static constexpr std::size_t kMostWaiting = 16;

    struct Entry {
        std::size_t run = 0;
        std::exception_ptr failure;
        bool over = false;  // committed, or failed
    };

    void Work() {
        while (true) {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !toCommit_.empty(); });
            if (toCommit_.empty()) return;
            Entry* entry = toCommit_.front();
            toCommit_.pop_front();
            lock.unlock();
            std::exception_ptr failure;
            try {
                writers_[entry->run]->Commit();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            entry->failure = failure;
            entry->over = true;
            lock.unlock();
            changed_.notify_all();
        }
    }

    std::vector<std::unique_ptr<PlanWriter>>& writers_;
    const std::function<void(std::size_t, PlanOutcome)>& done_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> queue_;       // in plan order; a deque keeps its entries in place
    std::deque<Entry*> toCommit_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

void RunCompilePlans(const std::vector<PlanRun>& runs, const CompileOptions& options, const FrameEncoder& encoder,
                     const std::function<void(std::size_t, PlanOutcome)>& done) {
    std::vector<std::unique_ptr<PlanWriter>> writers;
    std::vector<FrameRun> frameRuns;
    std::size_t frames = 0;
    std::uint64_t framePixels = 0;
    writers.reserve(runs.size());
    for (const PlanRun& run : runs) {
        writers.push_back(std::make_unique<PlanWriter>(*run.plan, *run.gauge));
        frameRuns.push_back({&writers.back()->jobs(), run.plan->encodingType});
        frames += writers.back()->jobs().size();
        // The threads are as many as the largest frames allow.
        framePixels = std::max(framePixels, writers.back()->FramePixels());
    }
    Outcomes outcomes(writers, runs.size() > 1, done);
    EncodeFrameRuns(frameRuns, encoder, WorkerCount(options.jobs, frames, framePixels),
                    {[&](std::size_t r, std::size_t k) {
                         outcomes.Deliver(false);
                         writers[r]->BeforeFrame(k, options);
                     },
                     [&](std::size_t r, std::size_t, std::span<const std::uint8_t> record) { writers[r]->Take(record); },
                     [&](std::size_t r, std::exception_ptr failure) { outcomes.Ended(r, failure); },
                     [&](std::size_t r) { return writers[r]->Full(); },
                     [&](std::size_t r) { writers[r]->Flush(); }});
    outcomes.Deliver(true);
}

CompileResult RunCompilePlan(const CompilePlan& plan, CompileGauge& gauge, const CompileOptions& options,
                             const FrameEncoder& encoder) {
    PlanOutcome outcome;
    RunCompilePlans({{&plan, &gauge}}, options, encoder, [&](std::size_t, PlanOutcome o) { outcome = std::move(o); });
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    return outcome.result;
}

}  // namespace spriteloom::compiler
