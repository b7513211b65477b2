#pragma once

#include <cstdint>

#include "encoders/FrameOptions.h"
#include "model/Settings.h"

namespace spriteloom::compiler {

struct FixedSize {
    bool on = false;  // "Fixed Size:" (CB4) ticked
    int width = 0;    // Edit1
    int height = 0;   // Edit2
};

// "Fixed Size:" as the run uses it. While CB4 is ticked, Edit1 and Edit2 must hold integers
// ("'%s' is not a valid integer value") of at least 1, and no larger than a frame can be;
// anything else is refused with a ToolError. Unticked, the texts are not read.
FixedSize ReadFixedSize(const model::Settings& settings);

// The settings of a run as every frame's encoder needs them, read once: shadow, light border,
// the fixed size, the absolute offsets (Edit5 while CB5 is ticked, Edit6 while CB6 is ticked,
// for the encoding types 1 to 3 that use them; a text that is not an integer is refused) and
// FirstFrameSize. The per-frame members (mark, list position) are left for the caller.
encoders::FrameOptions ReadRunFrameOptions(const model::Settings& settings, int encodingType, const FixedSize& fixed,
                                           std::uint16_t firstFrameWidth, std::uint16_t firstFrameHeight);

}  // namespace spriteloom::compiler
