#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "compiler/CompileGauge.h"
#include "compiler/DefContainer.h"
#include "compiler/FrameSource.h"
#include "compiler/HeldFrameFile.h"
#include "encoders/FrameOptions.h"
#include "imaging/FrameFile.h"
#include "imaging/IndexedImage.h"
#include "imaging/PaletteMapping.h"
#include "model/Workspace.h"

namespace spriteloom::compiler {

// One frame of a compile: the file it is read from, its name in the group block and its own
// options (its mark and its list position on top of the run's options).
struct PlannedFrame {
    std::filesystem::path file;
    model::FrameSource source;  // where in the file its picture is
    FrameName name{};
    encoders::FrameOptions options;
    // What its head says (size, kind, the bytes a read takes), read by the plan; nothing when
    // the head could not be read, which the pipeline then reports in list order.
    std::optional<imaging::FrameHead> head;
    // The frame file as the plan opened it to read the head, held open for the read of its
    // pixels; nothing for a frame read by name (a frame of another file or DEF, or one past the
    // files that may be held).
    std::shared_ptr<HeldFrameFile> held;
};

// The identity of a planned frame's file (IdentityOf): as its head was read where the open gave
// it, else looked up now.
std::optional<FileIdentity> FrameIdentity(const PlannedFrame& frame);

// The identities of every file a planned frame is read from (IdentityOf, links followed): its
// file, or the .aseprite file or sprite sheet it is a frame of, and the sheet's picture. `seen`
// keeps those of each file that holds frames, so that a sheet is read once for all its frames
// (and of a frame whose head could not be read). The identities last while `frame` and `seen` do.
using FrameFileIdentities = std::map<std::filesystem::path, std::vector<FileIdentity>>;
std::span<const FileIdentity> FrameIdentities(const PlannedFrame& frame, FrameFileIdentities& seen);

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
    // Its partly transparent coloured pixels that the alpha threshold decided, and the rule of
    // its fourth byte (a 32-bit BI_RGB BMP).
    std::uint64_t firstFrameSoftPixels = 0;
    imaging::FourthByte firstFrameFourthByte = imaging::FourthByte::None;
    // How true-colour frames are put onto the DEF's palette: the palette (the first frame's, or
    // built from every true-colour frame when the first is one) and whether colours it lacks
    // take the nearest entry (false: they are refused), and the alpha threshold of soft edges.
    imaging::ColourMapping colours;
    // The frames whose colours the palette lacks (1-based list positions), when the plan was
    // asked to look (PlanOptions::findMissingColours), and the refusal the first of them gives.
    std::vector<int> missingColourFrames;
    std::optional<imaging::MissingColours> missingColours;

    std::size_t FrameCount() const;
};

// The first frame of a list and the DEF's palette: the first frame's own, or, for a true-colour
// first frame, the palette built from every true-colour frame of the list (its first frame put
// onto it). The palette check compares with it, and the plan takes it over: no frame is read
// for it twice.
struct RunPalette {
    std::shared_ptr<const imaging::IndexedImage> firstFrame;
    imaging::BmpPalette palette{};
    bool builtFromTrueColour = false;  // the first frame is true colour
    // The first frame's partly transparent coloured pixels that the alpha threshold decided, and
    // the rule of its fourth byte.
    std::uint64_t firstFrameSoftPixels = 0;
    imaging::FourthByte firstFrameFourthByte = imaging::FourthByte::None;
};

// Reads the first frame whole and builds the palette as above. Raises ToolError for a frame
// that cannot be read, more than 248 distinct colours or a first frame that cannot be put onto
// the palette. The list must not be empty.
RunPalette ReadRunPalette(const model::Workspace& workspace);

struct PlanOptions {
    // Read every true-colour frame that is not the first when the palette is the first frame's,
    // to find the frames whose colours it lacks (CompilePlan::missingColourFrames): for a
    // question before any frame is encoded. Such a frame is then read twice.
    bool findMissingColours = false;
    // The compile's threads (CompileOptions::jobs; 0 the default): the heads are read on as many
    // as WorkerCount gives for frames of the first frame's size (a few help only with many frames).
    int jobs = 1;
    // Keep the plain frame files open from their heads to the read of their pixels
    // (PlannedFrame::held), for a plan that is run at once; a plan kept for a preview holds none.
    bool holdFrameFiles = false;
};

// The gauge of a run, step by step.
namespace gauge {
inline constexpr int kStarted = 1;          // the run has begun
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
// preconditions (a non-empty list of the right shape, a Formats and a Type item). A list
// without its closing separator is planned as if it had one; the workspace is not changed. The
// gauge moves from 1 to 12 as the plan goes. Every frame's head is read (PlannedFrame::head);
// the first frame and the palette are `palette` when given (ReadRunPalette over the same
// workspace), else read here. Raises ToolError for a frame list or setting the run
// cannot use: more groups than "Custom" has ids, a first frame that cannot be read, a DEF name
// that is one of the frames, a "Fixed Size:" or absolute offset that is no usable integer. When
// the first frame is true colour, every frame is read for the palette, and a frame that cannot
// be read, more than 248 distinct colours or a first frame that cannot be put onto the palette
// are refused here too.
CompilePlan PlanCompile(const model::Workspace& workspace, CompileGauge& gauge, const PlanOptions& options = {},
                        std::optional<RunPalette> palette = std::nullopt);

}  // namespace spriteloom::compiler
