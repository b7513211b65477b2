#include "compiler/CompilePlan.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <thread>

#include "compiler/FrameGroups.h"
#include "compiler/FrameNames.h"
#include "compiler/FrameRecords.h"
#include "compiler/FramePalette.h"
#include "compiler/GroupIds.h"
#include "imaging/PaletteMapping.h"
#include "imaging/BmpFile.h"
#include "imaging/CanvasPlacement.h"
#include "imaging/FrameBytes.h"
#include "imaging/FrameFile.h"
#include "imaging/FrameReference.h"
#include "model/FileIo.h"
#include "model/FileNamePart.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

struct FixedSize {
    bool on = false;  // "Fixed Size:" (fixedSize) ticked
    int width = 0;    // fixedWidth
    int height = 0;   // fixedHeight
};

// "Fixed Size:" as the run uses it. While fixedSize is ticked, fixedWidth and fixedHeight must hold integers
// ("'%s' is not a valid integer value") of at least 1, and no larger than a frame can be.
// Unticked, the texts are not read.
FixedSize ReadFixedSize(const model::Workspace& ws) {
    FixedSize fixed;
    if (!ws.settings.IsChecked(model::Check::FixedSize)) return fixed;
    fixed.on = true;
    fixed.width = ws.EditInteger(model::Edit::FixedWidth);
    fixed.height = ws.EditInteger(model::Edit::FixedHeight);
    const std::string size = std::to_string(fixed.width) + " x " + std::to_string(fixed.height);
    // The field named is the first at fault.
    const model::Edit tooSmall = fixed.width < 1 ? model::Edit::FixedWidth : model::Edit::FixedHeight;
    if (fixed.width < 1 || fixed.height < 1) {
        throw ws.SettingError(tooSmall, "The fixed size " + size +
                                            " is too small: \"Fixed Size:\" needs a width and a height of 1 or more");
    }
    encoders::FrameOptions limits;
    limits.fixedWidth = fixed.width;
    limits.fixedHeight = fixed.height;
    try {
        encoders::CheckFixedSizeFits(limits);  // no larger than a frame may be
    } catch (const encoders::FrameRefused& refused) {
        // Width and height are at least 1 here.
        const bool wide = static_cast<std::uint32_t>(fixed.width) > imaging::MaxFrameWidth;
        throw ws.SettingError(wide ? model::Edit::FixedWidth : model::Edit::FixedHeight,
                              refused.text());
    }
    return fixed;
}

// The run's options as every frame's encoder needs them: shadow, light border, the fixed size,
// the absolute offsets (offsetX while fixedOffsetX is ticked, offsetY while fixedOffsetY is ticked, for the encoding
// types 1 to 3 that use them) and FirstFrameSize.
encoders::FrameOptions ReadRunOptions(const model::Workspace& ws, int encodingType, const FixedSize& fixed,
                                      const model::FrameSize& first) {
    const model::Settings& settings = ws.settings;
    encoders::FrameOptions options;
    options.shadow = settings.IsChecked(model::Check::Shadow);
    options.runs = settings.anyRuns ? encoders::RunCoding::Any : encoders::RunCoding::Tool;
    options.lightBorder = settings.IsChecked(model::Check::LightBorder);
    options.fixedSize = fixed.on;
    options.fixedWidth = fixed.width;
    options.fixedHeight = fixed.height;
    // Type 0 stores no margins and never reads the offsets.
    if (encodingType != 0) {
        if (settings.IsChecked(model::Check::FixedOffsetX)) options.offsetX = ws.EditInteger(model::Edit::OffsetX);
        if (settings.IsChecked(model::Check::FixedOffsetY)) options.offsetY = ws.EditInteger(model::Edit::OffsetY);
    }
    // FirstFrameSize is held as two 16-bit numbers.
    options.firstFrameWidth = static_cast<std::uint16_t>(first.width);
    options.firstFrameHeight = static_cast<std::uint16_t>(first.height);
    return options;
}

// The DEF replaces whatever file its name holds; a frame of the list is never one of them.
// The frames in list order; `groups` holds each planned frame's list entry.
void CheckDefIsNoFrame(const model::Workspace& ws, const std::filesystem::path& def, const CompilePlan& plan,
                       const std::vector<std::vector<int>>& groups) {
    const std::optional<FileIdentity> file = IdentityOf(def);
    if (!file) return;
    FrameFileIdentities seen;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t f = 0; f < groups[g].size(); ++f) {
            const std::span<const FileIdentity> read = FrameIdentities(plan.groups[g].frames[f], seen);
            if (std::find(read.begin(), read.end(), *file) == read.end()) continue;
            const int i = groups[g][f];
            const int line = ws.EntryLine(i);
            throw ToolError("The DEF file would replace frame " + std::to_string(i + 1) +
                                (line ? " of the list (line " + std::to_string(line) + " of " +
                                            ws.source.file().string() + ")"
                                      : std::string(" of the list")) +
                                "; give the DEF another name",
                            def.string());
        }
    }
}

// A DEF in a folder that is not there cannot be written: the message says which folder.
void CheckDefFolder(const std::filesystem::path& def) {
    const std::filesystem::path folder = def.parent_path();
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return;
    throw ToolError("The folder of the DEF file does not exist", folder.string());
}

}  // namespace

std::optional<FileIdentity> FrameIdentity(const PlannedFrame& frame) {
    if (frame.head && frame.head->identity) return frame.head->identity;
    return IdentityOf(frame.file);
}

std::span<const FileIdentity> FrameIdentities(const PlannedFrame& frame, FrameFileIdentities& seen) {
    // The common case, without a copy: the identity as the plan read the head.
    if (frame.head && frame.head->identity) return {&*frame.head->identity, 1};
    const std::filesystem::path holder = imaging::StoredFrameFile(frame.file);
    auto [at, added] = seen.try_emplace(holder);
    if (!added) return at->second;
    if (holder == frame.file) {
        if (const std::optional<FileIdentity> file = IdentityOf(frame.file)) at->second.push_back(*file);
    } else {
        for (const std::filesystem::path& read : imaging::FilesOfFrame(frame.file))
            if (const std::optional<FileIdentity> file = IdentityOf(read)) at->second.push_back(*file);
    }
    return at->second;
}

std::size_t CompilePlan::FrameCount() const {
    std::size_t n = 0;
    for (const PlannedGroup& g : groups) n += g.frames.size();
    return n;
}

RunPalette ReadRunPalette(const model::Workspace& ws) {
    const model::FrameList& frames = ws.frames;
    const FrameInput first{ws.Resolve(frames.at(0).text), frames.at(0).source};
    const std::filesystem::path& firstPath = first.file;
    // Read once, whole: its size, its palette and its pixels come from the same bytes.
    imaging::FramePicture firstPicture;
    if (first.source.IsFile()) {
        PageBuffer firstBytes;
        firstPicture = imaging::DecodeFramePicture(imaging::ReadFrameFile(firstPath, firstBytes), firstPath.string());
    } else {
        firstPicture = ReadSourcePicture(first);
    }
    imaging::ColourMapping colours;
    colours.alphaThreshold = ws.alphaThreshold;
    if (firstPicture.trueColour) {
        std::vector<FrameInput> others;
        for (int i = 1; i < frames.size(); ++i)
            if (!frames.at(i).IsSeparator()) others.push_back({ws.Resolve(frames.at(i).text), frames.at(i).source});
        colours.palette = PaletteFromTrueColourFrames(firstPicture.colour, firstPath.string(), others, ws.alphaThreshold);
    } else {
        colours.palette = firstPicture.indexed.palette;
    }
    RunPalette out;
    out.palette = colours.palette;
    out.builtFromTrueColour = firstPicture.trueColour;
    out.firstFrame = std::make_shared<imaging::IndexedImage>(
        ToRunFrame(std::move(firstPicture), first, colours, nullptr, &out.firstFrameSoftPixels, &out.firstFrameFourthByte));
    return out;
}

namespace {

// The groups of the list, each the list indices of its frames; a last group that no separator
// closes is closed here, as the run closes it.
std::vector<std::vector<int>> GroupsOf(const model::FrameList& frames) {
    std::vector<std::vector<int>> groups;
    std::vector<int> current;
    for (int i = 0; i < frames.size(); ++i) {
        if (frames.at(i).IsSeparator()) {
            groups.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(i);
        }
    }
    if (!current.empty()) groups.push_back(std::move(current));
    return groups;
}

// Every frame's head but the first's (read whole already). A head that cannot be read is left
// out: the pipeline reads the file in list order and reports it there. A plain frame file is
// held open for the read of its pixels while `hold` and files may be held. With several
// threads, each reads a stretch of the list of at least kHeadsPerThread frames (a thread costs
// about as much to start as a few dozen heads take to read); any other failure is raised as the
// first in list order.
void ReadHeads(CompilePlan& plan, int threads, bool hold) {
    constexpr std::size_t kHeadsPerThread = 64;
    std::vector<PlannedFrame*> frames;
    for (PlannedGroup& group : plan.groups)
        for (PlannedFrame& frame : group.frames) frames.push_back(&frame);
    if (frames.size() <= 1) return;
    const std::size_t holdable = hold ? file_io::HoldableOpenFiles() : 0;
    const std::size_t count = frames.size() - 1;
    const std::size_t stretches =
        std::clamp<std::size_t>(count / kHeadsPerThread, 1, static_cast<std::size_t>(std::max(threads, 1)));
    std::vector<std::exception_ptr> failures(stretches);
    const auto read = [&](std::size_t s) {
        try {
            DefReaders readers;  // each thread its own
            for (std::size_t i = 1 + s * count / stretches; i < 1 + (s + 1) * count / stretches; ++i) {
                PlannedFrame& frame = *frames[i];
                try {
                    if (holdable > 0 && frame.source.IsFile() && !imaging::ParseFrameReference(frame.file)) {
                        frame.held = HeldFrameFile::Open(frame.file, holdable);
                        if (frame.held) {
                            frame.head = frame.held->head();
                            continue;
                        }
                    }
                    frame.head = ReadSourceHead({frame.file, frame.source}, &readers);
                } catch (const ToolError&) {
                }
            }
        } catch (...) {
            failures[s] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    std::size_t s = 1;
    try {
        for (; s < stretches; ++s) helpers.emplace_back(read, s);
    } catch (const std::system_error&) {
    }
    read(0);
    for (std::thread& helper : helpers) helper.join();
    for (; s < stretches; ++s) read(s);  // those no thread could be started for
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// The true-colour frames whose colours the first frame's palette lacks. A frame that cannot be
// read is left to the pipeline, which reports it in list order.
void FindMissingColours(CompilePlan& plan) {
    imaging::ColourMapping refuse = plan.colours;
    refuse.nearest = false;
    DefReaders readers;
    for (const PlannedGroup& group : plan.groups) {
        for (const PlannedFrame& frame : group.frames) {
            // A DEF frame is put onto the palette by its colours unless its own palette draws as it.
            if (!frame.head || (!frame.head->trueColour && !frame.source.defFrame)) continue;
            try {
                ReadSourceImage({frame.file, frame.source}, refuse, nullptr, nullptr, nullptr, &readers);
            } catch (const imaging::MissingColours& missing) {
                plan.missingColourFrames.push_back(frame.options.listPosition);
                if (!plan.missingColours) plan.missingColours = missing;
            } catch (const ToolError&) {
            }
        }
    }
}

// Every frame on the common canvas: its size from the frames' heads (a frame whose head cannot
// be read is left to the pipeline), frames larger than a chosen size refused, naming them. The
// canvas is the DEF's frame size (the fixed size, when it is on, still is) and every frame's
// FirstFrameSize.
void PlaceOnCanvas(CompilePlan& plan, const model::FrameCanvas& canvas, bool fixedSize) {
    std::vector<model::FrameSize> sizes;
    std::vector<std::string> names;
    for (const PlannedGroup& group : plan.groups)
        for (const PlannedFrame& frame : group.frames) {
            if (sizes.empty()) {
                sizes.push_back({static_cast<std::uint32_t>(plan.firstFrame->width),
                                 static_cast<std::uint32_t>(plan.firstFrame->height)});
            } else if (frame.head) {
                sizes.push_back({frame.head->width, frame.head->height});
            } else {
                continue;
            }
            names.push_back("frame " + std::to_string(frame.options.listPosition) + " (" +
                            model::FileNamePart(frame.file.string()) + ")");
        }
    const model::FrameSize size = imaging::CanvasSize(canvas, sizes, names);
    if (!fixedSize) {
        plan.header.defWidth = size.width;
        plan.header.defHeight = size.height;
    }
    for (PlannedGroup& group : plan.groups)
        for (PlannedFrame& frame : group.frames) {
            frame.options.onCanvas = true;
            frame.options.canvasWidth = size.width;
            frame.options.canvasHeight = size.height;
            frame.options.canvasAnchor = canvas.anchor;
            frame.options.firstFrameWidth = static_cast<std::uint16_t>(size.width);
            frame.options.firstFrameHeight = static_cast<std::uint16_t>(size.height);
        }
}

}  // namespace

CompilePlan PlanCompile(const model::Workspace& ws, CompileGauge& gauge, const PlanOptions& planOptions,
                        std::optional<RunPalette> palette) {
    const model::FrameList& frames = ws.frames;
    const model::Settings& settings = ws.settings;
    CompilePlan plan;

    gauge.Set(gauge::kStarted);
    // The run closes the last group when the list does not: the plan counts that separator,
    // the list is left as it is.
    const bool closes = !frames.EndsWithSeparator();
    plan.header.defType = static_cast<std::uint32_t>(model::DefTypeCode(settings.defType.itemIndex));
    plan.header.groupCount = static_cast<std::uint32_t>(frames.SeparatorCount() + (closes ? 1 : 0));
    plan.listEntries = frames.size() + (closes ? 1 : 0);

    const std::vector<std::vector<int>> groups = GroupsOf(frames);
    std::vector<std::uint32_t> ids;
    try {
        ids = GroupIds(groups.size(), settings.monsterType.itemIndex, ws.groupIds);
        CheckGroupIds(ids, settings.monsterType.itemIndex, ws.groupIds);
    } catch (const ToolError& e) {
        throw ws.SettingError(model::Combo::MonsterType, e.text());
    }
    plan.groups.resize(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        plan.groups[g].id = ids[g];
        for (int entry : groups[g]) {
            PlannedFrame frame;
            frame.file = ws.Resolve(frames.at(entry).text);
            frame.source = frames.at(entry).source;
            frame.name = MakeFrameName(frames.at(entry).text, settings.nameMask.text);
            plan.groups[g].frames.push_back(std::move(frame));
        }
    }
    gauge.Set(gauge::kGroupsPlanned);

    // The first frame gives the size and the palette: its own, or, for a true-colour frame, the
    // palette built from every true-colour frame of the list.
    if (!palette) palette = ReadRunPalette(ws);
    plan.colours.palette = palette->palette;
    plan.colours.alphaThreshold = ws.alphaThreshold;
    plan.firstFrameSoftPixels = palette->firstFrameSoftPixels;
    plan.firstFrameFourthByte = palette->firstFrameFourthByte;
    std::shared_ptr<const imaging::IndexedImage> first = std::move(palette->firstFrame);
    const model::FrameSize firstSize{static_cast<std::uint32_t>(first->width),
                                     static_cast<std::uint32_t>(first->height)};
    plan.header.defWidth = firstSize.width;
    plan.header.defHeight = firstSize.height;
    gauge.Set(gauge::kFrameSizeRead);
    plan.header.palette = DefPaletteFromBmp(first->palette);
    plan.firstFrame = std::move(first);
    gauge.Set(gauge::kPaletteRead);

    plan.output = ws.Resolve(settings.defFile.text);
    CheckDefFolder(plan.output);
    // The heads first: they give the frames' identities as well.
    const std::uint64_t firstPixels = static_cast<std::uint64_t>(plan.firstFrame->width) * plan.firstFrame->height;
    ReadHeads(plan, WorkerCount(planOptions.jobs, plan.FrameCount(), firstPixels, firstPixels),
              planOptions.holdFrameFiles);
    CheckDefIsNoFrame(ws, plan.output, plan, groups);

    const FixedSize fixed = ReadFixedSize(ws);
    if (fixed.on) {
        plan.header.defWidth = static_cast<std::uint32_t>(fixed.width);
        plan.header.defHeight = static_cast<std::uint32_t>(fixed.height);
    }
    plan.encodingType = model::FrameEncodingTypeOf(settings.encoding.itemIndex);
    const encoders::FrameOptions runOptions = ReadRunOptions(ws, plan.encodingType, fixed, firstSize);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t f = 0; f < groups[g].size(); ++f) {
            const int entry = groups[g][f];
            encoders::FrameOptions& options = plan.groups[g].frames[f].options;
            options = runOptions;
            options.marked = frames.at(entry).mark;
            options.listPosition = entry + 1;
        }
    }
    if (ws.canvas) PlaceOnCanvas(plan, *ws.canvas, fixed.on);
    // Colours can be missing only from a palette that is not built from the true-colour frames.
    if (planOptions.findMissingColours && !palette->builtFromTrueColour) FindMissingColours(plan);
    return plan;
}

}  // namespace spriteloom::compiler
