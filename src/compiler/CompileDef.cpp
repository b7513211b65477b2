#include "compiler/CompileDef.h"

#include <string>

#include "compiler/CompileGauge.h"
#include "compiler/DefContainer.h"
#include "compiler/FrameGroups.h"
#include "compiler/FrameNames.h"
#include "compiler/FrameRecords.h"
#include "compiler/GroupIds.h"
#include "compiler/RunOptions.h"
#include "imaging/BmpFile.h"
#include "imaging/SolidColorCheck.h"
#include "model/FileIo.h"

namespace spriteloom::compiler {

namespace {

// The DEF replaces whatever file its name holds; a frame of the list is never one of them.
void CheckDefIsNoFrame(const model::Workspace& ws, const std::filesystem::path& def) {
    std::error_code ec;
    if (!std::filesystem::exists(def, ec)) return;
    for (int i = 0; i < ws.frames.size(); ++i) {
        const model::FrameEntry& entry = ws.frames.at(i);
        if (entry.IsSeparator()) continue;
        if (std::filesystem::equivalent(def, ws.Resolve(entry.text), ec)) {
            throw ToolError("The DEF file would replace frame " + std::to_string(i + 1) +
                                " of the list; give the DEF another name",
                            def.string());
        }
    }
}

// Gathers small records into larger writes; large ones go through as they are, after the
// small ones gathered before them, so that the bytes keep the records' order.
class RecordWriter {
public:
    explicit RecordWriter(AtomicFileWriter& writer) : writer_(writer) { pending_.reserve(kChunk); }

    void Write(const std::vector<std::uint8_t>& record) {
        if (record.size() >= kChunk / 4) {
            Flush();
            writer_.Write(record);
            return;
        }
        if (pending_.size() + record.size() > kChunk) Flush();
        pending_.insert(pending_.end(), record.begin(), record.end());
    }
    void Flush() {
        if (!pending_.empty()) writer_.Write(pending_);
        pending_.clear();
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;
    AtomicFileWriter& writer_;
    std::vector<std::uint8_t> pending_;
};

// The steps from the first gauge value on. Everything that can fail (the first frame, the DEF
// path, the settings, every frame's reading and encoding, the size of the file) fails before
// the DEF is replaced: the file is written beside the target and renamed over it at the end.
CompileResult Run(model::Workspace& ws, CompileGauge& gauge, const CompileOptions& options,
                  const FrameEncoder& encoder) {
    model::FrameList& frames = ws.frames;
    const model::Settings& settings = ws.settings;
    DefHeader header;

    gauge.Set(1);
    if (!frames.EndsWithSeparator()) ws.Button5Click();  // the list keeps it
    header.defType = static_cast<std::uint32_t>(model::DefTypeCode(settings.ComboBox1.itemIndex));
    ws.SeparatorRefresh();
    header.groupCount = static_cast<std::uint32_t>(frames.SeparatorCount());

    const std::vector<std::vector<int>> groups = SplitIntoGroups(frames);
    const std::vector<std::uint32_t> ids = GroupIds(groups.size(), settings.ComboBox3.itemIndex, ws.groupIds);
    std::vector<GroupBlock> blocks(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        blocks[g].id = ids[g];
        for (int entry : groups[g]) blocks[g].names.push_back(MakeFrameName(frames.at(entry).text, settings.Edit4.text));
    }
    gauge.Set(5);

    // The first frame gives the size and the palette.
    const std::filesystem::path firstPath = ws.Resolve(frames.at(0).text);
    const imaging::FrameSize firstSize = imaging::ReadBmpSize(firstPath);
    header.defWidth = firstSize.width;
    header.defHeight = firstSize.height;
    gauge.Set(10);
    header.palette = DefPaletteFromBmp(imaging::ReadBmpPalette(firstPath));
    gauge.Set(12);

    CompileResult result;
    result.path = ws.Resolve(settings.Edit3.text);
    CheckDefIsNoFrame(ws, result.path);
    AtomicFileWriter writer(result.path);

    const FixedSize fixed = ReadFixedSize(settings);
    if (fixed.on) {
        header.defWidth = static_cast<std::uint32_t>(fixed.width);
        header.defHeight = static_cast<std::uint32_t>(fixed.height);
    }
    const int encodingType = model::FrameEncodingTypeOf(settings.ComboBox2.itemIndex);
    const encoders::FrameOptions runOptions =
        ReadRunFrameOptions(settings, encodingType, fixed, static_cast<std::uint16_t>(firstSize.width),
                            static_cast<std::uint16_t>(firstSize.height));
    std::vector<std::uint8_t> head;
    AppendDefHeader(head, header);
    writer.Write(head);
    gauge.Set(15);

    // Every entry moves the gauge, separators too, in list order.
    const int step = frames.size() < 80 ? 2 : 1;
    std::vector<FrameJob> jobs;
    std::vector<int> jobEntry;
    for (int i = 0; i < frames.size(); ++i) {
        const model::FrameEntry& entry = frames.at(i);
        if (entry.IsSeparator()) continue;
        FrameJob job{ws.Resolve(entry.text), runOptions};
        job.options.marked = entry.mark;
        job.options.listPosition = i + 1;
        jobs.push_back(std::move(job));
        jobEntry.push_back(i);
    }
    int nextEntry = 0;
    auto moveGaugeTo = [&](int entry) {
        for (; nextEntry <= entry; ++nextEntry) gauge.Add(step);
    };
    const std::vector<std::vector<std::uint8_t>> records =
        EncodeFrameRecords(jobs, encodingType, encoder, WorkerCount(options.jobs, jobs.size()),
                           [&](std::size_t k) { moveGaugeTo(jobEntry[k]); });
    moveGaugeTo(frames.size() - 1);

    std::vector<std::uint64_t> sizes;
    sizes.reserve(records.size());
    for (const auto& r : records) sizes.push_back(r.size());
    const DefLayout layout = LayoutDef(groups.size(), sizes);
    writer.Write(GroupBlockBytes(blocks, layout));
    gauge.Add(10);
    RecordWriter recordWriter(writer);
    for (const auto& r : records) recordWriter.Write(r);
    recordWriter.Flush();
    gauge.Add(10);
    writer.Commit();
    gauge.Add(10);
    gauge.Add(10);
    gauge.Set(100);
    gauge.Set(0);

    result.written = true;
    result.bytes = layout.fileSize;
    result.defType = header.defType;
    result.width = header.defWidth;
    result.height = header.defHeight;
    for (const auto& block : blocks) result.groups.push_back({block.id, static_cast<int>(block.names.size())});
    return result;
}

}  // namespace

CompileResult CompileDef(model::Workspace& workspace, Prompter& prompter, const CompileOptions& options) {
    return CompileDef(workspace, prompter, options, EncodeFrame);
}

CompileResult CompileDef(model::Workspace& workspace, Prompter& prompter, const CompileOptions& options,
                         const FrameEncoder& encoder) {
    const model::FrameList& frames = workspace.frames;
    const model::Settings& settings = workspace.settings;
    if (frames.empty()) {
        prompter.message("Please enter files for compile", "!Atantion");
        return {};
    }
    // Groups without frames are refused before anything is read or changed.
    CheckListShape(frames);
    if (settings.IsChecked(model::Check::CheckBox2) && imaging::SolidColorCheck(workspace, prompter)) {
        if (!prompter.confirm("Do you wnat continue?", "!Atantion")) return {};
    }
    if (settings.ComboBox1.itemIndex < 0 || settings.ComboBox2.itemIndex < 0) return {};

    CompileGauge gauge(prompter);
    try {
        return Run(workspace, gauge, options, encoder);
    } catch (...) {
        // Nothing was written: the gauge goes back to rest.
        if (gauge.value() != 0) gauge.Set(0);
        throw;
    }
}

}  // namespace spriteloom::compiler
