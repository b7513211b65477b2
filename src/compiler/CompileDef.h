#pragma once

#include <optional>
#include <string>

#include "compiler/CompileGauge.h"
#include "compiler/CompilePlan.h"
#include "compiler/DefStream.h"
#include "compiler/FrameEncoder.h"
#include "model/Prompter.h"
#include "model/Workspace.h"

// The compile entry: one compile of a workspace, from its preconditions to its closing notices,
// for the window, every input of the command line and extract's rebuild check alike. The faces
// only present what it returns and says.

namespace spriteloom::compiler {

// The question MissingColours::Ask puts, after the refusal's own text.
inline constexpr const char* NearestQuestion =
    "Map every colour the palette lacks to the nearest colour of entries 8 to 255?";

// Why a compile stopped by its own rules; nothing has changed then.
enum class CompileStop {
    None,            // it goes on
    EmptyList,       // "Please enter files for compile" was shown
    PaletteCheck,    // the palette check's question was answered Cancel
    NoItem,          // no Formats or Type item (silently)
    MissingColours,  // the nearest-colour question was answered Cancel
};

// A compile made ready to run: its plan, or why it stopped.
struct PreparedCompile {
    CompileStop stop = CompileStop::None;
    std::optional<CompilePlan> plan;  // when stop is None
};

// Everything of "Create Def File" before its pipeline, in order: an empty list gets the tool's
// message and stops; a list with an empty group is refused (ToolError); with "Check For
// SolidColor" ticked the palette check runs against the DEF's palette (ReadRunPalette, which
// the plan then takes over) and its question is put when a palette differs (Cancel stops); no
// Formats or Type item stops silently; then the plan (PlanCompile, the gauge from 1 to 12). With
// MissingColours::Ask the plan finds the frames whose colours the palette lacks, and the
// question is put once, before any frame is encoded (OK: they take the nearest colour; Cancel
// stops). MissingColours::Nearest lets them take it without a question. A failure raises
// ToolError with the gauge back at rest and nothing written. The workspace is only read.
PreparedCompile PrepareCompile(const model::Workspace& workspace, Prompter& prompter, CompileGauge& gauge,
                               const CompileOptions& options);

// The notices that end a run that wrote its DEF: the count of pixels that took the nearest
// colour (caption "!"), the count of partly transparent pixels the alpha threshold decided (a
// notice that does not wait, SoftPixelsText, caption "!"), and, when the fixed size cut away a part of some frames' pictures, a
// notice that does not wait (Prompter::notice, CropWarningText, caption "Warning", the first
// such frame as the detail), and for 32-bit BI_RGB BMP frames a notice that does not wait for
// each rule that decided their fourth byte (FourthByteText, caption "!").
void AnnounceCompile(const CompileResult& result, Prompter& prompter);

// "Create Def File": PrepareCompile, the pipeline (RunCompilePlan: frames read and encoded on
// `options.jobs` threads, the DEF written beside its name and renamed over it; the bytes do not
// depend on the thread count) and AnnounceCompile. Talks to the person only through `prompter`,
// always on the calling thread. Returns written = false when the run stopped by its rules. Any
// failure (a frame that cannot be read or encoded, a setting that does not parse, "Custom" with
// more than 22 groups, a DEF of more than 4 GiB, an I/O failure, a DEF that would replace one of
// `options.sources`) raises ToolError before the DEF is touched: a previous DEF stays byte for
// byte as it was, no other file is left, and the gauge is set back to 0. A list without its
// closing separator is compiled as if it had one; the workspace does not change.
CompileResult CompileDef(const model::Workspace& workspace, Prompter& prompter, const CompileOptions& options = {},
                         const FrameEncoder& encoder = EncodeFrame);

// The notice that ends a run whose true-colour pixels took the nearest colour ("12 pixels of
// 2 frames took the nearest colour of the palette"); empty when none did.
std::string NearestColoursText(const CompileResult& result);

// The notice of a run whose alpha threshold (workspace.alphaThreshold) decided partly
// transparent pixels ("7 partly transparent pixels of 2 frames became transparent below the
// alpha threshold 128 and opaque from it"); empty when it decided none.
std::string SoftPixelsText(const CompileResult& result);

}  // namespace spriteloom::compiler
