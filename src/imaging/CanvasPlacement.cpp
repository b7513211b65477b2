/*
 * Settles one canvas size for a set of frames and copies a picture onto such a canvas at its
 * anchor. CanvasSize looks at the sizes alone; PlaceOnCanvas then takes one picture at a time,
 * gets its left and top edge from PlaceOf and copies it row by row. Nothing is kept between calls,
 * so the caller carries the size from one to the other.
 */
#include "imaging/CanvasPlacement.h"

#include <algorithm>

#include "imaging/BmpFile.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

model::FrameSize CanvasSize(const model::FrameCanvas& canvas, const std::vector<model::FrameSize>& sizes,
                            const std::vector<std::string>& names) {
    if (canvas.largest) {
        // Width and height are taken separately, so the canvas may match no single frame: 10 x 40
        // and 30 x 20 give 30 x 40. Without frames it stays 0 x 0.
        model::FrameSize largest{};
        for (const model::FrameSize& s : sizes) {
            largest.width = std::max(largest.width, s.width);
            largest.height = std::max(largest.height, s.height);
        }
        // Widened to 64 bits before multiplying, since the product of two large sides could wrap
        // and pass the limit.
        if (std::uint64_t{largest.width} * largest.height > MaxFramePixelBytes)
            throw ToolError("The largest frames make a canvas of " + std::to_string(largest.width) + " x " +
                            std::to_string(largest.height) + ", larger than a frame can be");
        return largest;
    }
    std::string larger;
    std::size_t count = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // A frame exactly as large as the canvas fits; one side too long is enough to be listed.
        if (sizes[i].width <= canvas.size.width && sizes[i].height <= canvas.size.height) continue;
        ++count;
        // A frame without a name is given by its number, counted from 1.
        larger += std::string(larger.empty() ? "" : "; ") + (i < names.size() ? names[i] : std::to_string(i + 1)) +
                  " is " + std::to_string(sizes[i].width) + " x " + std::to_string(sizes[i].height);
    }
    if (count > 0)
        throw ToolError(std::string(count == 1 ? "A frame is" : std::to_string(count) + " frames are") +
                        " larger than the canvas of " + std::to_string(canvas.size.width) + " x " +
                        std::to_string(canvas.size.height) + ": " + larger);
    return canvas.size;
}

CanvasPlace PlaceOf(model::FrameSize picture, model::FrameSize canvas, model::CanvasAnchor anchor) {
    // Subtracted as signed numbers, because an unsigned difference would wrap for a picture larger
    // than the canvas. A 7 x 7 picture on a 10 x 10 canvas has 3 spare each way: BottomCenter
    // gives left 1, top 3, and Center gives left 1, top 1.
    const int spareX = static_cast<int>(canvas.width) - static_cast<int>(picture.width);
    const int spareY = static_cast<int>(canvas.height) - static_cast<int>(picture.height);
    switch (anchor) {
        case model::CanvasAnchor::BottomCenter: return {spareX / 2, spareY};
        case model::CanvasAnchor::Center: return {spareX / 2, spareY / 2};
        case model::CanvasAnchor::TopLeft: return {0, 0};
    }
    return {};
}

IndexedImage PlaceOnCanvas(const IndexedImage& picture, model::FrameSize canvas, model::CanvasAnchor anchor) {
    // This check keeps the row copies below inside the canvas, as neither spare can then be
    // negative.
    if (static_cast<std::uint32_t>(picture.width) > canvas.width || static_cast<std::uint32_t>(picture.height) > canvas.height)
        throw ToolError("The frame is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                        ", larger than the canvas of " + std::to_string(canvas.width) + " x " +
                        std::to_string(canvas.height));
    const CanvasPlace at = PlaceOf({static_cast<std::uint32_t>(picture.width), static_cast<std::uint32_t>(picture.height)},
                                   canvas, anchor);
    IndexedImage placed(static_cast<int>(canvas.width), static_cast<int>(canvas.height), 0);
    placed.palette = picture.palette;
    for (int y = 0; y < picture.height; ++y) {
        const auto row = picture.row(y);
        std::copy(row.begin(), row.end(), placed.row(at.top + y).begin() + at.left);
    }
    return placed;
}

}  // namespace spriteloom::imaging
