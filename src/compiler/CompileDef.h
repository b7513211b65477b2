#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "compiler/CompileGauge.h"
#include "compiler/CompilePlan.h"
#include "compiler/FrameEncoder.h"
#include "model/Prompter.h"
#include "model/Workspace.h"

namespace spriteloom::compiler {

// What a compile does with the pixels of a true-colour frame whose colours the DEF's palette
// lacks.
enum class MissingColours {
    Refuse,   // the frame is refused (imaging::MissingColours), nothing is written
    Nearest,  // they take the nearest entry of 8 to 255
    Ask,      // the person is asked (OK: nearest; Cancel: the run stops, nothing is written)
};

// The question MissingColours::Ask puts, after the refusal's own text.
inline constexpr const char* NearestQuestion =
    "Map every colour the palette lacks to the nearest colour of entries 8 to 255?";

struct CompileOptions {
    int jobs = 0;  // threads that read and encode frames; 0: the hardware's thread count
    MissingColours missingColours = MissingColours::Refuse;
    // The files the run's input was read from (the project): the DEF never replaces one.
    std::vector<std::filesystem::path> sources{};
};

struct GroupSummary {
    std::uint32_t id = 0;
    int frames = 0;
    bool operator==(const GroupSummary&) const = default;
};

// A frame whose fixed-size crop cut away a part of its picture.
struct CroppedFrame {
    int listPosition = 0;  // 1-based
    std::filesystem::path file;
    int width = 0;  // the picture as read
    int height = 0;
    bool operator==(const CroppedFrame&) const = default;
};

struct CompileResult {
    bool written = false;          // false: the run stopped by its rules, nothing was written
    std::filesystem::path path;    // the DEF file written
    std::uint64_t bytes = 0;
    std::uint32_t defType = 0;
    std::uint32_t width = 0;       // defWidth / defHeight of the header
    std::uint32_t height = 0;
    std::vector<GroupSummary> groups;
    // Pixels of true-colour frames that took the nearest colour, and the frames they were in.
    std::uint64_t nearestPixels = 0;
    int nearestFrames = 0;
    // Partly transparent coloured pixels that the alpha threshold made transparent or opaque,
    // the frames they were in, and the threshold (0: none).
    std::uint64_t softPixels = 0;
    int softFrames = 0;
    int alphaThreshold = 0;
    // The frames the fixed size cut into (encodings 1 and 3), in list order, and that size.
    std::vector<CroppedFrame> cropped;
    int fixedWidth = 0;
    int fixedHeight = 0;
    // How long the run took, from the plan to the DEF in its place.
    std::chrono::steady_clock::duration elapsed{};
};

// "Create Def File": compiles the workspace's frame list into the DEF file that defFile names
// (relative to the working folder). Talks to the person only through `prompter` (its notices,
// the palette check's question and the gauge), always on the calling thread; frames are read
// and encoded on `options.jobs` threads, and the bytes written do not depend on that number.
//
// Returns written = false when the run stops by its own rules (empty list, Cancel, no Formats
// or Type item); nothing has changed then. A list with an empty group (a separator first, two
// in a row, more than one at the end) is refused before anything happens. Otherwise the run
// appends the closing separator when it is missing (the list keeps it) and refreshes the
// separator count. Any failure (a frame that cannot be read or encoded, a setting that does not
// parse, "Custom" with more than 22 groups, a DEF of more than 4 GiB, an I/O failure) raises
// ToolError before the DEF is touched: a previous DEF stays byte for byte as it was, no other
// file is left, and the gauge is set back to 0. The DEF is written beside its name and renamed
// over it at the end.
//
// True-colour frames are put onto the DEF's palette (see CompilePlan::colours); a colour the
// palette lacks is handled as `options.missingColours` says. When pixels took the nearest
// colour, the run ends with a notice that counts them (caption "!"). When the fixed size cut
// away a part of some frames' pictures, the DEF is written and the run ends with a notice that
// does not wait (Prompter::notice, CropWarningText, caption "Warning"); when the alpha threshold
// (workspace.alphaThreshold) decided partly transparent pixels, one that counts them
// (SoftPixelsText, caption "!").
CompileResult CompileDef(model::Workspace& workspace, Prompter& prompter, const CompileOptions& options = {});

// The preconditions of "Create Def File", before its plan: an empty list gets the tool's
// message and stops; a list with an empty group is refused (ToolError); with "Check For
// SolidColor" ticked the palette check runs and its question is put when a palette differs
// (Cancel stops); no Formats or Type item stops silently. Returns whether the run goes on;
// nothing has changed when it does not.
bool CheckCompilePreconditions(model::Workspace& workspace, Prompter& prompter);

// The notice that ends a run whose true-colour pixels took the nearest colour ("12 pixels of
// 2 frames took the nearest colour of the palette"); empty when none did.
std::string NearestColoursText(const CompileResult& result);

// The notice of a run whose alpha threshold decided partly transparent pixels ("7 partly
// transparent pixels of 2 frames became transparent below the alpha threshold 128 and opaque
// from it"); empty when it decided none.
std::string SoftPixelsText(const CompileResult& result);

// The same run with another frame encoder in place of the tool's four (tests, benchmarks).
// It is the two steps below: the plan over the workspace, then the pipeline over the plan.
CompileResult CompileDef(model::Workspace& workspace, Prompter& prompter, const CompileOptions& options,
                         const FrameEncoder& encoder);


// The pipeline of a compile, on the plan alone: every frame read, prepared and encoded (on
// `options.jobs` threads, in list order), the DEF written beside its name and renamed over it,
// the gauge moved from 15 to 100 and back to 0. Raises ToolError before the DEF is touched
// (imaging::MissingColours for a colour the palette lacks unless plan.colours.nearest), also
// when the DEF would replace one of `options.sources`.
CompileResult RunCompilePlan(const CompilePlan& plan, CompileGauge& gauge, const CompileOptions& options,
                             const FrameEncoder& encoder);

// One compile of several: its plan and its gauge.
struct PlanRun {
    const CompilePlan* plan = nullptr;
    CompileGauge* gauge = nullptr;
};

// What became of one plan of RunCompilePlans: the DEF written (result.written), or why not.
struct PlanOutcome {
    CompileResult result;
    std::exception_ptr failure;
};

// Several compiles on one pool of threads: the frames of every plan, plan after plan and each in
// list order, read and encoded on `options.jobs` threads, so that the threads go on into the next
// plan's frames while a DEF is finished. Each DEF is written as RunCompilePlan writes it (the same
// bytes, the same atomic write) as soon as its last record is done: with several plans, its sync
// and rename go on beside the next plans' frames, on threads of their own. `done(i, outcome)` is
// called on the calling thread, in plan order, once plan i is written or has failed (it must not
// raise). A plan that fails (a frame that cannot be read or encoded, a write that fails) leaves
// its DEF as it was and no temporary file, and does not stop the others: its frames not yet
// started are skipped, and `done` gets its failure. The threads are WorkerCount's for all the
// plans' frames, as few as the largest frames of any plan allow.
void RunCompilePlans(const std::vector<PlanRun>& runs, const CompileOptions& options, const FrameEncoder& encoder,
                     const std::function<void(std::size_t, PlanOutcome)>& done);

}  // namespace spriteloom::compiler
