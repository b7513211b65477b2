#pragma once

#include <cstdint>
#include <string>

#include "encoders/CompactRuns.h"
#include "model/FrameCanvas.h"
#include "model/ToolError.h"

namespace spriteloom::encoders {

// The settings of a compile run as one frame's encoder needs them, read once per run (plus
// the frame's own mark and list position).
struct FrameOptions {
    bool shadow = false;       // "Generate Shadow " (shadow)
    bool lightBorder = false;  // "Create Light border (For Check only)" (lightBorder)
    bool marked = false;       // the frame entry's mark: the light border is drawn only then
    bool fixedSize = false;    // "Fixed Size:" (fixedSize)
    int fixedWidth = 0;        // fixedWidth
    int fixedHeight = 0;       // fixedHeight
    std::int32_t offsetX = 0;  // offsetX while fixedOffsetX is ticked, else 0
    std::int32_t offsetY = 0;  // offsetY while fixedOffsetY is ticked, else 0
    std::uint16_t firstFrameWidth = 0;   // FirstFrameSize: the first frame's own size,
    std::uint16_t firstFrameHeight = 0;  // before any fixed size
    int listPosition = 0;      // 1-based position of the entry in the frame list
    // The common canvas the picture is put on before anything else (model::FrameCanvas).
    bool onCanvas = false;
    std::uint32_t canvasWidth = 0;
    std::uint32_t canvasHeight = 0;
    model::CanvasAnchor canvasAnchor = model::CanvasAnchor::BottomCenter;
    // How type-1 rows are coded.
    RunCoding runs = RunCoding::Tool;
};

// A frame the DEF format cannot hold in the chosen encoding. The text gives the reason; the
// compile driver adds the frame's list position and file.
class FrameRefused : public ToolError {
public:
    using ToolError::ToolError;
};

// Refuses a fixed size beyond what one frame may hold (the BMP frame limits), before a picture
// of that size is made.
void CheckFixedSizeFits(const FrameOptions& options);

}  // namespace spriteloom::encoders
