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
#include "compiler/DepFile.h"
#include "compiler/FrameGroups.h"
#include "compiler/FrameRecords.h"
#include "model/FileIo.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

// The records in list order from where the first one goes, gathered into writes of about 1 MiB
// straight from the buffers they were coded in (which stay untouched until Flush). Small records
// are copied into a buffer of 1 MiB instead, so that their buffers go back at once and a DEF of
// small frames is written in writes of about 1 MiB too: Flush writes only once a record is held
// in its own buffer or the copies fill the chunk, Drain always. No record is written past 4 GiB.
class RecordWriter {
public:
    // `concerned` is what a DEF too large is reported about: the project, or the DEF itself.
    RecordWriter(AtomicFileWriter& writer, std::uint64_t firstRecord, std::string concerned)
        : writer_(writer), at_(firstRecord), concerned_(std::move(concerned)) {}

    void Put(std::span<const std::uint8_t> record) {
        if (!RecordFits(at_, record.size())) throw DefTooLarge(concerned_);
        at_ += record.size();
        pendingBytes_ += record.size();
        if (record.size() > kCopied || copies_.size() + record.size() > kChunk) {
            pending_.push_back(record);
            held_ = true;
            lastCopied_ = false;
            return;
        }
        if (copies_.capacity() < kChunk) copies_.reserve(kChunk);  // never moves once reserved
        const std::size_t from = copies_.size();
        copies_.insert(copies_.end(), record.begin(), record.end());
        if (lastCopied_)
            pending_.back() = {pending_.back().data(), pending_.back().size() + record.size()};
        else
            pending_.push_back({copies_.data() + from, record.size()});
        lastCopied_ = true;
    }
    bool Full() const { return pendingBytes_ >= kChunk || copies_.size() + kCopied > kChunk; }
    void Flush() {
        if (held_ || Full()) Drain();
    }
    void Drain() {
        if (pending_.empty()) return;
        writer_.Write(pending_);
        pending_.clear();
        copies_.clear();
        pendingBytes_ = 0;
        held_ = lastCopied_ = false;
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    static constexpr std::size_t kCopied = std::size_t{16} << 10;  // records up to this size are copied
    AtomicFileWriter& writer_;
    std::uint64_t at_;  // where the next record goes
    std::string concerned_;
    std::vector<std::span<const std::uint8_t>> pending_;
    std::vector<std::uint8_t> copies_;  // the small records' bytes since the last write
    std::size_t pendingBytes_ = 0;
    bool held_ = false;        // a pending record lies in its own buffer
    bool lastCopied_ = false;  // the last pending span lies in copies_
};

// The DEF replaces whatever file its name holds (its links followed): never a file the run
// reads. Looked at for every plan before any of them writes: an input of the run (`sources`, a
// project, an animation file, a folder) or a frame of any plan, hard links included (one
// identity is one file). Gives each plan's refusal, or nothing.
std::vector<std::exception_ptr> RefusedOutputs(const std::vector<PlanRun>& runs,
                                               const std::vector<std::filesystem::path>& sources) {
    std::vector<std::exception_ptr> refused(runs.size());
    std::vector<std::optional<FileIdentity>> outputs;
    std::vector<std::optional<FileIdentity>> rules;  // the make rule beside the DEF, when there is one
    bool any = false;
    for (const PlanRun& run : runs) {
        outputs.push_back(IdentityOf(run.plan->output));
        rules.push_back(run.rule ? IdentityOf(DepFileOf(run.plan->output)) : std::nullopt);
        any = any || outputs.back().has_value() || rules.back().has_value();
    }
    // Nothing to replace: new files only.
    if (!any) return refused;
    auto refuse = [&](std::size_t r, const std::string& text, const std::filesystem::path& file) {
        if (!refused[r]) refused[r] = std::make_exception_ptr(ToolError(text, file.string()));
    };
    // `what` names the file read, only for a refusal.
    auto against = [&](const std::optional<FileIdentity>& read, const auto& what) {
        if (!read) return;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (outputs[r] == read)
                refuse(r, "The DEF file would replace " + what() + "; give the DEF another name", runs[r].plan->output);
            if (rules[r] == read)
                refuse(r, "The make rule beside the DEF would replace " + what() + "; give the DEF another name",
                       DepFileOf(runs[r].plan->output));
        }
    };
    for (const std::filesystem::path& source : sources) against(IdentityOf(source), [] { return std::string("the project"); });
    FrameFileIdentities seen;
    for (std::size_t p = 0; p < runs.size(); ++p) {
        for (const PlannedGroup& group : runs[p].plan->groups) {
            for (const PlannedFrame& frame : group.frames) {
                for (const FileIdentity& read : FrameIdentities(frame, seen)) {
                    against(read, [&] {
                        const std::string of = runs.size() == 1      ? std::string("the list")
                                               : runs[p].input.empty() ? "input " + std::to_string(p + 1)
                                                                       : runs[p].input;
                        return "frame " + std::to_string(frame.options.listPosition) + " (" + frame.file.string() +
                               ") of " + of;
                    });
                }
            }
        }
    }
    return refused;
}

// The make rule beside a DEF (OUT.def.d): written before the DEF is committed and committed with
// it. Should the DEF's commit fail after the rule's, the rule that was there is put back.
class RuleWriter {
public:
    RuleWriter(const std::filesystem::path& def, const std::string& text) : path_(DepFileOf(def)) {
        writer_ = std::make_unique<AtomicFileWriter>(path_);  // refuses a folder, a device, a FIFO
        std::error_code ec;
        if (std::filesystem::is_regular_file(path_, ec)) previous_ = ReadWholeFile(path_);
        writer_->Write(text);
    }

    void Commit() { writer_->Commit(); }

    // The DEF was not committed: the rule goes back to what it was.
    void Undo() noexcept {
        try {
            if (previous_) {
                WriteFileAtomically(path_, *previous_);
            } else {
                std::error_code ec;
                std::filesystem::remove(path_, ec);
            }
        } catch (...) {
        }
    }

private:
    std::filesystem::path path_;
    std::unique_ptr<AtomicFileWriter> writer_;
    std::optional<std::vector<std::uint8_t>> previous_;
};

}  // namespace

namespace {

// One plan's DEF while its records come: opened when its first record is about to be taken,
// the records streamed from where the first one goes, and the header and the group blocks,
// whose offsets follow from the records' sizes, written at the end.
class PlanWriter {
public:
    PlanWriter(const CompilePlan& plan, CompileGauge& gauge, const std::string* rule, std::exception_ptr refused)
        : plan_(plan),
          gauge_(gauge),
          rule_(rule),
          refused_(std::move(refused)),
          step_(gauge::EntryStep(plan.listEntries)),
          nearestPixels_(plan.FrameCount(), 0),
          softPixels_(plan.FrameCount(), 0),
          fourthBytes_(plan.FrameCount(), imaging::FourthByte::None),
          crops_(plan.FrameCount()) {
        jobs_.reserve(plan.FrameCount());
        for (const PlannedGroup& group : plan.groups) {
            for (const PlannedFrame& frame : group.frames) {
                const bool first = jobs_.empty();
                jobs_.push_back({frame.file, frame.options, first ? plan.firstFrame : nullptr, &plan.colours,
                                 &nearestPixels_[jobs_.size()], &crops_[jobs_.size()], &softPixels_[jobs_.size()],
                                 first ? FrameWorkBytes(*plan.firstFrame, frame.options)
                                       : FrameWorkBytes(frame.head, frame.options),
                                 &fourthBytes_[jobs_.size()]});
                jobs_.back().source = frame.source;
                jobs_.back().held = frame.held;
                jobEntry_.push_back(frame.options.listPosition - 1);
            }
        }
    }

    const std::vector<FrameJob>& jobs() const { return jobs_; }

    std::uint64_t FramePixels() const {
        return plan_.firstFrame ? static_cast<std::uint64_t>(plan_.firstFrame->width) * plan_.firstFrame->height : 0;
    }

    void Open(const CompileOptions& options) {
        if (refused_) std::rethrow_exception(refused_);
        writer_ = std::make_unique<AtomicFileWriter>(plan_.output);
        if (rule_) ruleWriter_ = std::make_unique<RuleWriter>(plan_.output, *rule_);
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
        records_->Drain();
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
    // With a make rule: the rule first, then the DEF; the rule is put back when the DEF fails.
    void Commit() {
        if (ruleWriter_) ruleWriter_->Commit();
        try {
            writer_->Commit();
        } catch (...) {
            if (ruleWriter_) ruleWriter_->Undo();
            throw;
        }
    }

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
        if (!fourthBytes_.empty()) fourthBytes_.front() = plan_.firstFrameFourthByte;
        for (std::size_t k = 0; k < jobs_.size(); ++k) {
            if (fourthBytes_[k] != imaging::FourthByte::None)
                result.fourthBytes.push_back({jobs_[k].options.listPosition, jobs_[k].path, fourthBytes_[k]});
        }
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
        ruleWriter_.reset();
    }

private:
    void MoveGaugeTo(int entry) {
        for (; nextEntry_ <= entry; ++nextEntry_) gauge_.Add(step_);
    }

    const CompilePlan& plan_;
    CompileGauge& gauge_;
    const std::string* rule_;
    std::exception_ptr refused_;
    const int step_;
    std::vector<FrameJob> jobs_;
    std::vector<int> jobEntry_;  // the list index of each job's entry
    std::vector<std::uint64_t> nearestPixels_;
    std::vector<std::uint64_t> softPixels_;
    std::vector<imaging::FourthByte> fourthBytes_;
    std::vector<CropCut> crops_;
    std::unique_ptr<AtomicFileWriter> writer_;
    std::unique_ptr<RuleWriter> ruleWriter_;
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
    std::uint64_t knownPixels = 0;  // of the frames whose size the plans know
    std::size_t known = 0;
    writers.reserve(runs.size());
    const std::vector<std::exception_ptr> refused = RefusedOutputs(runs, options.sources);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const PlanRun& run = runs[r];
        writers.push_back(std::make_unique<PlanWriter>(*run.plan, *run.gauge, run.rule, refused[r]));
        frameRuns.push_back({&writers.back()->jobs(), run.plan->encodingType});
        frames += writers.back()->jobs().size();
        // The threads are as many as the largest frames allow.
        framePixels = std::max(framePixels, writers.back()->FramePixels());
        for (const PlannedGroup& group : run.plan->groups)
            for (const PlannedFrame& frame : group.frames)
                if (frame.head) {
                    // A frame put on the common canvas is encoded as a picture of the canvas's size.
                    knownPixels += frame.options.onCanvas
                                       ? std::uint64_t{frame.options.canvasWidth} * frame.options.canvasHeight
                                       : std::uint64_t{frame.head->width} * frame.head->height;
                    ++known;
                }
        if (run.plan->firstFrame) {
            knownPixels += static_cast<std::uint64_t>(run.plan->firstFrame->width) * run.plan->firstFrame->height;
            ++known;
        }
    }
    Outcomes outcomes(writers, runs.size() > 1, done);
    EncodeFrameRuns(frameRuns, encoder,
                    WorkerCount(options.jobs, frames, framePixels, known > 0 ? knownPixels / known : 0),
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
