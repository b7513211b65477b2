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

// The DEF stream writer: the pipeline that takes plans to DEF files. Each plan's frames are read
// and encoded on a pool of threads, their records streamed into the DEF's temporary file in list
// order, and the header and group blocks written last; the file is then synced and renamed over
// the DEF's name.

namespace spriteloom::compiler {

// What a compile does with the pixels of a true-colour frame whose colours the DEF's palette
// lacks.
enum class MissingColours {
    Refuse,   // the frame is refused (imaging::MissingColours), nothing is written
    Nearest,  // they take the nearest entry of 8 to 255
    Ask,      // the person is asked (OK: nearest; Cancel: the run stops, nothing is written)
};

struct CompileOptions {
    int jobs = 0;  // threads that read and encode frames; 0: the hardware's thread count
    // Read by the compile entry (PrepareCompile), which sets the plan's colours from it; the
    // stream writer follows the plan.
    MissingColours missingColours = MissingColours::Refuse;
    // The files the run's inputs were read from (projects, animation files, folders): no DEF
    // replaces one.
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

// A 32-bit BI_RGB BMP frame and the rule that decided its fourth byte.
struct FourthByteFrame {
    int listPosition = 0;  // 1-based
    std::filesystem::path file;
    imaging::FourthByte rule = imaging::FourthByte::None;
    bool operator==(const FourthByteFrame&) const = default;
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
    // Every 32-bit BI_RGB BMP frame, in list order, with the rule of its fourth byte.
    std::vector<FourthByteFrame> fourthBytes;
    // How long the run took, from the plan to the DEF in its place.
    std::chrono::steady_clock::duration elapsed{};
};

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
    // The make rule (DepFileText) written beside the DEF as OUT.def.d, when given: opened with
    // the DEF (a rule that cannot be written fails the plan before anything is), and committed
    // with it: both or neither.
    const std::string* rule = nullptr;
    // The input the plan was made from as the person named it, for messages about another
    // plan of the run ("frame 2 (b/f2.bmp) of b/b.h3l"); empty: "input N".
    std::string input{};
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
//
// Before anything is written, every plan's DEF is looked at against every file the run reads:
// `options.sources` (the inputs) and the frames of every plan, their links followed and hard
// links included. A DEF that would replace one fails its plan ("The DEF file would replace frame
// 2 (b/f2.bmp) of b/b.h3l; ...", the DEF as the detail) before any of its bytes.
void RunCompilePlans(const std::vector<PlanRun>& runs, const CompileOptions& options, const FrameEncoder& encoder,
                     const std::function<void(std::size_t, PlanOutcome)>& done);

}  // namespace spriteloom::compiler
