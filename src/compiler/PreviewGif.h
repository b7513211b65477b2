#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "compiler/SpritePreview.h"
#include "imaging/GameDrawing.h"
#include "imaging/GifWriter.h"

namespace spriteloom::compiler {

// How a group is drawn: what lies behind it and how the special indices show.
struct PreviewLook {
    imaging::GameBackground background;
    imaging::GameDrawOptions drawing;
};

// The area a group is shown in: its largest canvas (frames of one DEF normally share it), as
// the frames' heads give it (fullWidth x fullHeight), so that it is known before any frame is
// decoded. A side beyond what an int holds counts as the largest int.
struct ViewArea {
    int width = 0;
    int height = 0;
};
ViewArea ViewAreaOf(const std::vector<PreviewFrame>& frames);

// The most pixels a view area may have: every frame is drawn in true colour over it.
inline constexpr std::uint64_t MaxViewPixels = std::uint64_t{64} << 20;

// Raises ToolError for an empty view area or one of more than MaxViewPixels.
void CheckViewArea(const ViewArea& area);

// Frame `frame` drawn as the game does over `background` (the look's background over the view
// area, drawn once for all frames).
imaging::ArgbImage DrawPreviewFrame(const PreviewFrame& frame, const PreviewLook& look,
                                    const imaging::ArgbImage& background);

// The group as an animated GIF: every frame drawn with `look` over the view area, `fps`
// frames per second (see imaging::GifDelays), looping or played once, each pixel `zoom` x
// `zoom`. With cycling (look.drawing.cycleRanges) the GIF has one frame per tick of the cycle
// instead, each showing the frame due at that moment (imaging::FramesByTick), the cycle
// starting at look.drawing.cycleTicks. Raises ToolError for a group without frames and for what
// a GIF cannot hold.
std::vector<std::uint8_t> GroupGif(const std::vector<PreviewFrame>& frames, const PreviewLook& look, int fps,
                                   bool loop, int zoom);

// Makes frame k (counted from 0) of a group on its canvas.
using PreviewFrameMaker = std::function<PreviewFrame(std::size_t)>;

// The same GIF written to `sink` as it is made, from the group's heads (`heads`, canvases
// empty) and `frame`: the view area and the GIF's limits are checked from the heads before any
// frame is made, then the frames are made, drawn and written one at a time (each twice: once to
// gather the colours, once to write it), so that a run holds one frame and a little of the
// GIF whatever the group holds.
void WriteGroupGif(const std::vector<PreviewFrame>& heads, const PreviewFrameMaker& frame, const PreviewLook& look,
                   int fps, bool loop, int zoom, const imaging::GifSink& sink);

// The same for group `group` of `source`.
void WriteGroupGif(const SpriteSource& source, std::size_t group, const PreviewLook& look, int fps, bool loop, int zoom,
                   const imaging::GifSink& sink);

}  // namespace spriteloom::compiler
