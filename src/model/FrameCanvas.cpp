/*
 * Turns the text of a canvas setting into a FrameCanvas and back: a size such as "640x480" or the
 * word "largest", with an anchor after it if wanted. ParseCanvasSetting splits the text at spaces
 * and hands the pieces to ParseFrameCanvas and ParseCanvasAnchor; CanvasSettingText joins what
 * their counterparts write. Text that does not fit gives nullopt, not an exception.
 */
#include "model/FrameCanvas.h"

#include <algorithm>
#include <cstdint>

namespace spriteloom::model {

namespace {

// The frame limits of the picture readers (imaging/BmpFile.h), which this floor cannot include.
constexpr std::uint32_t kMostWidth = 65532;
constexpr std::uint32_t kMostHeight = 65535;
constexpr std::uint64_t kMostPixels = 256ull * 1024 * 1024;

// At most five digits and nothing else, so stoul can neither throw nor overflow, and the signs and
// leading blanks it would take are refused.
std::optional<std::uint32_t> Dimension(const std::string& text, std::uint32_t most) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto value = static_cast<std::uint32_t>(std::stoul(text));
    if (value == 0 || value > most) return std::nullopt;
    return value;
}

}  // namespace

std::optional<FrameCanvas> ParseFrameCanvas(const std::string& text) {
    FrameCanvas canvas;
    if (text == "largest") {
        canvas.largest = true;
        return canvas;
    }
    // A second x falls into the height and fails there: "64x48x2" is refused.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    const auto w = Dimension(text.substr(0, x), kMostWidth);
    const auto h = Dimension(text.substr(x + 1), kMostHeight);
    // Two sides within their limits can still be too much together: 20000x20000 is 400000000
    // pixels, above 268435456.
    if (!w || !h || std::uint64_t{*w} * *h > kMostPixels) return std::nullopt;
    canvas.size = {*w, *h};
    return canvas;
}

std::optional<CanvasAnchor> ParseCanvasAnchor(const std::string& text) {
    if (text == "bottom-center") return CanvasAnchor::BottomCenter;
    if (text == "center") return CanvasAnchor::Center;
    if (text == "top-left") return CanvasAnchor::TopLeft;
    return std::nullopt;
}

std::string CanvasAnchorName(CanvasAnchor anchor) {
    switch (anchor) {
        case CanvasAnchor::BottomCenter: return "bottom-center";
        case CanvasAnchor::Center: return "center";
        case CanvasAnchor::TopLeft: return "top-left";
    }
    return "";
}

std::string FrameCanvasText(const FrameCanvas& canvas) {
    if (canvas.largest) return "largest";
    return std::to_string(canvas.size.width) + "x" + std::to_string(canvas.size.height);
}

std::optional<FrameCanvas> ParseCanvasSetting(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const std::size_t space = text.find(' ', first);
    // Without a space the count is npos - first, which substr cuts to the end of the text.
    std::optional<FrameCanvas> canvas = ParseFrameCanvas(text.substr(first, space - first));
    if (!canvas || space == std::string::npos) return canvas;
    const std::size_t anchorAt = text.find_first_not_of(' ', space);
    if (anchorAt == std::string::npos) return canvas;
    const std::size_t end = text.find_last_not_of(' ');
    // Everything up to the last non-space is the anchor, so a further word makes it unknown.
    const std::optional<CanvasAnchor> anchor = ParseCanvasAnchor(text.substr(anchorAt, end + 1 - anchorAt));
    if (!anchor) return std::nullopt;
    canvas->anchor = *anchor;
    return canvas;
}

// The anchor is written even when it is the default, so reading the text back does not depend on
// that default.
std::string CanvasSettingText(const FrameCanvas& canvas) {
    return FrameCanvasText(canvas) + " " + CanvasAnchorName(canvas.anchor);
}

}  // namespace spriteloom::model
