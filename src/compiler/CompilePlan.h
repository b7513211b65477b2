#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "compiler/CompileGauge.h"
#include "compiler/DefContainer.h"
#include "encoders/FrameOptions.h"
#include "imaging/FrameFile.h"
#include "imaging/IndexedImage.h"
#include "model/Workspace.h"

namespace spriteloom::compiler {

// One frame of a compile: the file it is read from, its name in the group block and its own
// options (its mark and its list position on top of the run's options).
struct PlannedFrame {
    std::filesystem::path file;
    FrameName name{};
    encoders::FrameOptions options;
};

struct PlannedGroup {
    std::uint32_t id = 0;
    std::vector<PlannedFrame> frames;
};

// Everything a compile needs, read from its input once and checked: the DEF file to write, the
// header, every group with its id and frames, the encoding and its options. The pipeline runs on
// the plan alone; nothing after the plan reads the workspace or its settings.
struct CompilePlan {
    std::filesystem::path output;    // the DEF file
    DefHeader header;                // type, frame size (the fixed size when it is on), palette
    int encodingType = 1;            // 0 to 3
    std::vector<PlannedGroup> groups;
    // The list's entries, separators included; each moves the gauge by one step.
    int listEntries = 0;
    // The first frame, read whole for its size and palette; its pixels are not read again.
    std::shared_ptr<const imaging::IndexedImage> firstFrame;
    // Its partly transparent coloured pixels that the alpha threshold decided.
    std::uint64_t firstFrameSoftPixels = 0;
    // How true-colour frames are put onto the DEF's palette: the palette (the first frame's, or
    // built from every true-colour frame when the first is one) and whether colours it lacks
    // take the nearest entry (false: they are refused), and the alpha threshold of soft edges.
    imaging::ColourMapping colours;

    std::size_t FrameCount() const;
};

// The gauge of a run, step by step.
namespace gauge {
inline constexpr int kStarted = 1;          // the run has begun (the closing separator is in place)
inline constexpr int kGroupsPlanned = 5;    // groups, ids and names
inline constexpr int kFrameSizeRead = 10;   // the first frame's size
inline constexpr int kPaletteRead = 12;     // and its palette
inline constexpr int kHeaderWritten = 15;
// Then one step per list entry (2 for lists of fewer than 80 entries, else 1), then four steps
// for the group blocks, the records, the closed file and the finished write, then 100 and at
// once 0 again.
inline constexpr int kSmallListEntries = 80;
inline constexpr int kFinishingStep = 10;
inline constexpr int kFinishingSteps = 4;
inline constexpr int kDone = 100;
inline constexpr int kAtRest = 0;

constexpr int EntryStep(int listEntries) { return listEntries < kSmallListEntries ? 2 : 1; }
}  // namespace gauge

// The plan of "Create Def File" over the workspace, which must have passed the run's
// preconditions (a non-empty list of the right shape, a Formats and a Type item). Appends the
// closing separator when it is missing (the list keeps it) and refreshes the separator count,
// moving the gauge from 1 to 12 as it goes. Raises ToolError for a frame list or setting the run
// cannot use: more groups than "Custom" has ids, a first frame that cannot be read, a DEF name
// that is one of the frames, a "Fixed Size:" or absolute offset that is no usable integer. When
// the first frame is true colour, every frame is read for the palette, and a frame that cannot
// be read, more than 248 distinct colours or a first frame that cannot be put onto the palette
// are refused here too.
CompilePlan PlanCompile(model::Workspace& workspace, CompileGauge& gauge);

}  // namespace spriteloom::compiler
