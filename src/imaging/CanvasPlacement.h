#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imaging/IndexedImage.h"
#include "model/FrameSize.h"

namespace spriteloom::imaging {

// Frames of different sizes on one canvas: each frame is put on a transparent canvas of a common
// size at the place its anchor says, before it is compiled.
enum class CanvasAnchor {
    BottomCenter,  // feet on the bottom edge, centred across (creatures stand so)
    Center,
    TopLeft,
};

struct CanvasChoice {
    bool largest = false;     // the largest width and the largest height of the frames
    model::FrameSize size{};  // when not largest
    CanvasAnchor anchor = CanvasAnchor::BottomCenter;
};

// "WxH" (each 1 to the frame limits) or "largest"; nothing for any other text.
std::optional<CanvasChoice> ParseCanvas(const std::string& text);
// "bottom-center", "center" or "top-left"; nothing for any other text.
std::optional<CanvasAnchor> ParseCanvasAnchor(const std::string& text);
std::string CanvasAnchorName(CanvasAnchor anchor);

// The canvas for frames of `sizes`: the chosen size, or the largest width and height. Raises
// ToolError naming each frame (by `names`, in the same order) that is larger than a chosen size.
model::FrameSize CanvasSize(const CanvasChoice& choice, const std::vector<model::FrameSize>& sizes,
                            const std::vector<std::string>& names);

// Where a picture of `picture` goes on `canvas`: its left and top edge (centred halves round
// down).
struct CanvasPlace {
    int left = 0;
    int top = 0;
};
CanvasPlace PlaceOf(model::FrameSize picture, model::FrameSize canvas, CanvasAnchor anchor);

// `picture` on a transparent canvas (index 0) of `canvas`, its palette kept. The picture must
// fit.
IndexedImage PlaceOnCanvas(const IndexedImage& picture, model::FrameSize canvas, CanvasAnchor anchor);

}  // namespace spriteloom::imaging
