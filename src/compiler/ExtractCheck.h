#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/ExtractPlan.h"

namespace spriteloom::compiler {

// What compiling an extracted project gave.
struct RebuildCheck {
    bool rebuilt = false;  // the project compiles back into the DEF byte for byte
    // The sentence that says so ("Compiling the project rebuilds NAME byte for byte."), naming
    // the frames renamed and the fixed size when it had to be typed in again; empty when the
    // rebuild differs.
    std::string summary;
    std::vector<std::string> notes;  // why it differs, or what the user must do after loading
};

// Checks the project of `plan`, already written, as a user would use it: loads it as "Load
// DefList" does, compiles it into a scratch folder inside the output folder (removed again, also
// when a signal ends the process) and compares the result with the DEF `plan.def` byte for byte,
// piece by piece, all but the names of the frames in `plan.renamed`. Loading shows the first
// frame's size in the "Fixed Size:" fields, so a DEF made with another fixed size is compiled once more with that size typed in again. A compile that
// stops or fails is a finding (a note); a project that cannot be loaded, or no scratch folder,
// raises ToolError.
RebuildCheck CheckRebuild(const ExtractPlan& plan);

}  // namespace spriteloom::compiler
