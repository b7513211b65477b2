#include "compiler/CompileDef.h"

#include <algorithm>
#include <span>
#include <string>

#include "compiler/CompileReport.h"
#include "compiler/DefContainer.h"
#include "compiler/FrameGroups.h"
#include "compiler/FrameRecords.h"
#include "compiler/SolidColorCheck.h"
#include "imaging/PaletteMapping.h"
#include "model/FileIo.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

// The records in list order from where the first one goes, gathered into writes of about
// 1 MiB from one page-aligned buffer; a large record goes out as it is, after the small ones
// gathered before it. No record is written past 4 GiB.
class RecordWriter {
public:
    RecordWriter(AtomicFileWriter& writer, std::uint64_t firstRecord) : writer_(writer), at_(firstRecord) {
        pending_.ReserveEmpty(kChunk);
    }

    void Write(std::span<const std::uint8_t> record) {
        if (!RecordFits(at_, record.size())) throw DefTooLarge();
        at_ += record.size();
        if (record.size() >= kChunk / 4) {
            Flush();
            writer_.Write(record);
            return;
        }
        if (pending_.size() + record.size() > kChunk) Flush();
        const std::size_t used = pending_.size();
        pending_.Resize(used + record.size());
        std::copy(record.begin(), record.end(), pending_.data() + used);
    }
    void Flush() {
        if (pending_.size() > 0) writer_.Write(pending_.bytes());
        pending_.Clear();
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    AtomicFileWriter& writer_;
    std::uint64_t at_;  // where the next record goes
    PageBuffer pending_;
};

// The DEF replaces whatever file its name holds; the project it is compiled from is never one.
void CheckDefIsNoSource(const std::filesystem::path& def, const std::vector<std::filesystem::path>& sources) {
    std::error_code ec;
    if (!std::filesystem::exists(def, ec)) return;
    for (const std::filesystem::path& source : sources) {
        if (std::filesystem::equivalent(def, source, ec))
            throw ToolError("The DEF file would replace the project; give the DEF another name", def.string());
    }
}

}  // namespace

CompileResult RunCompilePlan(const CompilePlan& plan, CompileGauge& gauge, const CompileOptions& options,
                             const FrameEncoder& encoder) {
    CheckDefIsNoSource(plan.output, options.sources);
    AtomicFileWriter writer(plan.output);
    // The records go out as they are done, from where the first one goes; the header and the
    // group blocks, whose offsets follow from the records' sizes, are written at the end.
    const std::uint64_t firstRecord = FirstRecordOffset(plan.groups.size(), plan.FrameCount());
    if (firstRecord > MaxDefSize) throw DefTooLarge();
    writer.Skip(firstRecord);
    gauge.Set(gauge::kHeaderWritten);

    // Every entry moves the gauge, separators too, in list order.
    const int step = gauge::EntryStep(plan.listEntries);
    std::vector<FrameJob> jobs;
    std::vector<int> jobEntry;  // the list index of each job's entry
    std::vector<std::uint64_t> nearestPixels(plan.FrameCount(), 0);
    std::vector<CropCut> crops(plan.FrameCount());
    jobs.reserve(plan.FrameCount());
    for (const PlannedGroup& group : plan.groups) {
        for (const PlannedFrame& frame : group.frames) {
            jobs.push_back({frame.file, frame.options, jobs.empty() ? plan.firstFrame : nullptr, &plan.colours,
                            &nearestPixels[jobs.size()], &crops[jobs.size()]});
            jobEntry.push_back(frame.options.listPosition - 1);
        }
    }
    int nextEntry = 0;
    auto moveGaugeTo = [&](int entry) {
        for (; nextEntry <= entry; ++nextEntry) gauge.Add(step);
    };
    std::vector<std::uint64_t> sizes;
    sizes.reserve(jobs.size());
    RecordWriter records(writer, firstRecord);
    const std::uint64_t framePixels =
        plan.firstFrame ? static_cast<std::uint64_t>(plan.firstFrame->width) * plan.firstFrame->height : 0;
    EncodeFrameRecords(
        jobs, plan.encodingType, encoder, WorkerCount(options.jobs, jobs.size(), framePixels),
        [&](std::size_t k) { moveGaugeTo(jobEntry[k]); },
        [&](std::size_t, std::span<const std::uint8_t> record) {
            records.Write(record);
            sizes.push_back(record.size());
        });
    moveGaugeTo(plan.listEntries - 1);
    records.Flush();

    const DefLayout layout = LayoutDef(plan.groups.size(), sizes);
    std::vector<GroupBlock> blocks(plan.groups.size());
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        blocks[g].id = plan.groups[g].id;
        for (const PlannedFrame& frame : plan.groups[g].frames) blocks[g].names.push_back(frame.name);
    }
    std::vector<std::uint8_t> head;
    head.reserve(firstRecord);
    AppendDefHeader(head, plan.header);
    const std::vector<std::uint8_t> groupBlocks = GroupBlockBytes(blocks, layout);
    head.insert(head.end(), groupBlocks.begin(), groupBlocks.end());
    gauge.Add(gauge::kFinishingStep);
    writer.WriteAt(0, head);
    gauge.Add(gauge::kFinishingStep);
    writer.Commit();
    gauge.Add(gauge::kFinishingStep);
    gauge.Add(gauge::kFinishingStep);
    gauge.Set(gauge::kDone);
    gauge.Set(gauge::kAtRest);

    CompileResult result;
    result.written = true;
    result.path = plan.output;
    result.bytes = layout.fileSize;
    result.defType = plan.header.defType;
    result.width = plan.header.defWidth;
    result.height = plan.header.defHeight;
    for (const PlannedGroup& group : plan.groups)
        result.groups.push_back({group.id, static_cast<int>(group.frames.size())});
    for (std::uint64_t n : nearestPixels) {
        result.nearestPixels += n;
        result.nearestFrames += n > 0 ? 1 : 0;
    }
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        if (crops[k].cut)
            result.cropped.push_back({jobs[k].options.listPosition, jobs[k].path, crops[k].width, crops[k].height});
    }
    if (!jobs.empty()) {
        result.fixedWidth = jobs.front().options.fixedWidth;
        result.fixedHeight = jobs.front().options.fixedHeight;
    }
    return result;
}

CompileResult CompileDef(model::Workspace& workspace, Prompter& prompter, const CompileOptions& options) {
    return CompileDef(workspace, prompter, options, EncodeFrame);
}

void RunCompilePlans(const std::vector<PlanRun>& runs, const CompileOptions& options, const FrameEncoder& encoder,
                     const std::function<void(std::size_t, PlanOutcome)>& done) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
        PlanOutcome outcome;
        try {
            outcome.result = RunCompilePlan(*runs[i].plan, *runs[i].gauge, options, encoder);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        done(i, std::move(outcome));
    }
}

bool CheckCompilePreconditions(model::Workspace& workspace, Prompter& prompter) {
    const model::FrameList& frames = workspace.frames;
    const model::Settings& settings = workspace.settings;
    if (frames.empty()) {
        prompter.message("Please enter files for compile", "!Atantion");
        return false;
    }
    // Groups without frames are refused before anything is read or changed.
    CheckListShape(workspace);
    if (settings.IsChecked(model::Check::CheckBox2) && SolidColorCheck(workspace, prompter)) {
        if (!prompter.confirm("Do you wnat continue?", "!Atantion")) return false;
    }
    return settings.ComboBox1.itemIndex >= 0 && settings.ComboBox2.itemIndex >= 0;
}

std::string NearestColoursText(const CompileResult& result) {
    if (result.nearestPixels == 0) return {};
    return std::to_string(result.nearestPixels) + (result.nearestPixels == 1 ? " pixel" : " pixels") + " of " +
           std::to_string(result.nearestFrames) + (result.nearestFrames == 1 ? " frame" : " frames") +
           " took the nearest colour of the palette";
}

CompileResult CompileDef(model::Workspace& workspace, Prompter& prompter, const CompileOptions& options,
                         const FrameEncoder& encoder) {
    if (!CheckCompilePreconditions(workspace, prompter)) return {};

    CompileGauge gauge(prompter);
    auto run = [&](bool nearest) {
        try {
            const auto start = std::chrono::steady_clock::now();
            CompilePlan plan = PlanCompile(workspace, gauge);
            plan.colours.nearest = nearest;
            CompileResult done = RunCompilePlan(plan, gauge, options, encoder);
            done.elapsed = std::chrono::steady_clock::now() - start;
            return done;
        } catch (...) {
            // Nothing was written: the gauge goes back to rest.
            if (gauge.value() != gauge::kAtRest) gauge.Set(gauge::kAtRest);
            throw;
        }
    };
    CompileResult result;
    try {
        result = run(options.missingColours == MissingColours::Nearest);
    } catch (const imaging::MissingColours& missing) {
        if (options.missingColours != MissingColours::Ask) throw;
        const std::string question = missing.text() + " in " + missing.detail() + ". " + NearestQuestion;
        if (!prompter.confirm(question, "?")) return {};
        result = run(true);
    }
    if (result.nearestPixels > 0) prompter.message(NearestColoursText(result), "!");
    if (!result.cropped.empty())
        prompter.notice(CropWarningText(result), "Warning", result.cropped.front().file.string());
    return result;
}

}  // namespace spriteloom::compiler
