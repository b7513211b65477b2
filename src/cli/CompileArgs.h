#pragma once

#include <optional>
#include <string>
#include <vector>

#include "compiler/SettingsOverride.h"
#include "model/FrameCanvas.h"

namespace spriteloom::cli {

// What `compile` was asked to do.
struct CompileArgs {
    std::vector<std::string> inputs;  // DefLists, animation files, folders, as typed
    std::string output;               // -o: the DEF of the one input
    std::string outDir;               // --out-dir: DIR/NAME.def for every input
    std::string bmpFolder;
    bool oldFormat = false;
    bool yes = false;
    bool quiet = false;
    bool nearest = false;
    bool deps = false;  // OUT.def.d beside each DEF
    bool json = false;  // one report on stdout
    int jobs = 0;
    int alphaThreshold = 0;  // --alpha-threshold: soft edges of true-colour frames (0: refused)
    std::optional<model::FrameCanvas> canvas;  // --canvas and --anchor: every frame on one canvas
    compiler::SettingsOverride settings;
};

// Compiles every input (the command's body); returns the exit status.
int RunCompileInputs(const CompileArgs& args);

}  // namespace spriteloom::cli
