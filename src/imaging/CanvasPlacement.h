#pragma once

#include <string>
#include <vector>

#include "imaging/IndexedImage.h"
#include "model/FrameCanvas.h"
#include "model/FrameSize.h"

namespace spriteloom::imaging {

// The canvas for frames of `sizes`: the chosen size, or the largest width and the largest
// height among them. Raises ToolError naming (by `names`, in the same order) every frame larger
// than a chosen size, with its size.
model::FrameSize CanvasSize(const model::FrameCanvas& canvas, const std::vector<model::FrameSize>& sizes,
                            const std::vector<std::string>& names);

// Where a picture goes on a canvas: its left and top edge. Centred halves round down, so an odd
// spare pixel goes right (and, for "center", below).
struct CanvasPlace {
    int left = 0;
    int top = 0;
};
CanvasPlace PlaceOf(model::FrameSize picture, model::FrameSize canvas, model::CanvasAnchor anchor);

// `picture` on a transparent canvas (index 0) of `canvas`, its palette kept. Raises ToolError
// for a picture larger than the canvas (CanvasSize refuses those first, naming them).
IndexedImage PlaceOnCanvas(const IndexedImage& picture, model::FrameSize canvas, model::CanvasAnchor anchor);

}  // namespace spriteloom::imaging
