#pragma once

#include <filesystem>

#include "compiler/DefReader.h"
#include "compiler/ExtractPlan.h"

namespace spriteloom::compiler {

// The plan of `extract --aseprite`: the whole DEF as one layered animation file, OUTDIR/NAME.
// aseprite, and no pictures beside it. Its canvas is the DEF's frame size and every frame is
// drawn on it as the game draws it, in the DEF's palette (index 0 transparent); a frame whose
// record holds the same bytes as an earlier frame's is a linked cel. Each group is a tag over its frames, named as the
// animation for a creature DEF ($42, ids below 22) and by its id otherwise, so reading the file
// back gives the groups and ids again. The DEF type and the encoding go into `compileFlags`.
// Unlike the other forms the file's pictures are made here (the plan holds the file).
// Warnings: empty groups, frames of another encoding type, two groups of one id. Refused with
// ToolError (the DEF as the detail): a DEF without frames, more than 65535 frames, pictures past
// `limits`.
ExtractPlan PlanAsepriteExtract(const DefReader& def, const std::filesystem::path& defPath,
                                const std::filesystem::path& outDir, const ExtractLimits& limits);

// The DEF that the command printed to compile an extracted file back (`extract --aseprite`,
// `--anim-json`) writes: OUTDIR/NAME.def, unless that is the DEF taken apart (`defPath`: the
// same name, or the same file through a link or a hard link), which the command must never
// replace, since the file keeps less than the DEF (an .aseprite file no frame names), then
// OUTDIR/NAME-rebuilt.def, or NAME-rebuilt-2.def and on while that too is the DEF.
std::filesystem::path RebuildOutput(const std::filesystem::path& defPath, const std::filesystem::path& outDir);

}  // namespace spriteloom::compiler
