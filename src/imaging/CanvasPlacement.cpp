#include "imaging/CanvasPlacement.h"

#include <algorithm>

#include "imaging/BmpFile.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

std::optional<std::uint32_t> Dimension(const std::string& text, std::uint32_t most) {
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto value = static_cast<std::uint32_t>(std::stoul(text));
    if (value == 0 || value > most) return std::nullopt;
    return value;
}

}  // namespace

std::optional<CanvasChoice> ParseCanvas(const std::string& text) {
    CanvasChoice choice;
    if (text == "largest") {
        choice.largest = true;
        return choice;
    }
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    const auto w = Dimension(text.substr(0, x), MaxFrameWidth);
    const auto h = Dimension(text.substr(x + 1), MaxFrameHeight);
    if (!w || !h || std::uint64_t{*w} * *h > MaxFramePixelBytes) return std::nullopt;
    choice.size = {*w, *h};
    return choice;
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

model::FrameSize CanvasSize(const CanvasChoice& choice, const std::vector<model::FrameSize>& sizes,
                            const std::vector<std::string>& names) {
    if (choice.largest) {
        model::FrameSize largest{};
        for (const model::FrameSize& s : sizes) {
            largest.width = std::max(largest.width, s.width);
            largest.height = std::max(largest.height, s.height);
        }
        if (std::uint64_t{largest.width} * largest.height > MaxFramePixelBytes)
            throw ToolError("The largest frames make a canvas of " + std::to_string(largest.width) + " x " +
                            std::to_string(largest.height) + ", larger than a frame can be");
        return largest;
    }
    std::string larger;
    std::size_t count = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i].width <= choice.size.width && sizes[i].height <= choice.size.height) continue;
        if (++count <= 5)
            larger += std::string(larger.empty() ? "" : ", ") + (i < names.size() ? names[i] : std::to_string(i + 1)) +
                      " (" + std::to_string(sizes[i].width) + " x " + std::to_string(sizes[i].height) + ")";
    }
    if (count > 0)
        throw ToolError((count == 1 ? "A frame is" : std::to_string(count) + " frames are") +
                        " larger than the canvas of " + std::to_string(choice.size.width) + " x " +
                        std::to_string(choice.size.height) + ": " + larger + (count > 5 ? ", ..." : ""));
    return choice.size;
}

CanvasPlace PlaceOf(model::FrameSize picture, model::FrameSize canvas, CanvasAnchor anchor) {
    const int spareX = static_cast<int>(canvas.width) - static_cast<int>(picture.width);
    const int spareY = static_cast<int>(canvas.height) - static_cast<int>(picture.height);
    switch (anchor) {
        case CanvasAnchor::BottomCenter: return {spareX / 2, spareY};
        case CanvasAnchor::Center: return {spareX / 2, spareY / 2};
        case CanvasAnchor::TopLeft: return {0, 0};
    }
    return {};
}

IndexedImage PlaceOnCanvas(const IndexedImage& picture, model::FrameSize canvas, CanvasAnchor anchor) {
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
