#pragma once

#include <optional>
#include <string>

#include "model/FrameSize.h"

namespace spriteloom::model {

// Frames of different sizes on one canvas: before the compile, each frame is put on a
// transparent canvas of a common size, at the place its anchor says (imaging/CanvasPlacement).
enum class CanvasAnchor {
    BottomCenter,  // feet on the bottom edge, centred across (creatures stand so)
    Center,
    TopLeft,
};

struct FrameCanvas {
    bool largest = false;  // the largest width and the largest height among the frames
    FrameSize size{};      // when not largest
    CanvasAnchor anchor = CanvasAnchor::BottomCenter;
    bool operator==(const FrameCanvas&) const = default;
};

// "WxH" (each 1 to 65532 x 65535, at most 256 MiB of pixels) or "largest"; nothing for any
// other text.
std::optional<FrameCanvas> ParseFrameCanvas(const std::string& text);
// "bottom-center", "center" or "top-left"; nothing for any other text.
std::optional<CanvasAnchor> ParseCanvasAnchor(const std::string& text);
std::string CanvasAnchorName(CanvasAnchor anchor);
// "largest" or "WxH", as ParseFrameCanvas reads it.
std::string FrameCanvasText(const FrameCanvas& canvas);

// The canvas and its anchor in one text, as the window's field takes them: "largest",
// "64x80 center", "largest top-left" (the anchor bottom-center when left out); nothing for any
// other text.
std::optional<FrameCanvas> ParseCanvasSetting(const std::string& text);
std::string CanvasSettingText(const FrameCanvas& canvas);

}  // namespace spriteloom::model
