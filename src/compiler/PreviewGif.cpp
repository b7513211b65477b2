#include "compiler/PreviewGif.h"

#include <algorithm>
#include <string>

#include "imaging/GifWriter.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

ViewArea ViewAreaOf(const std::vector<PreviewFrame>& frames) {
    ViewArea area;
    for (const PreviewFrame& f : frames) {
        area.width = std::max(area.width, f.canvas.width);
        area.height = std::max(area.height, f.canvas.height);
    }
    return area;
}

void CheckViewArea(const ViewArea& area) {
    const std::string size = std::to_string(area.width) + " x " + std::to_string(area.height);
    if (area.width < 1 || area.height < 1) throw ToolError("The frames are " + size + " pixels: there is nothing to show");
    if (static_cast<std::uint64_t>(area.width) * static_cast<std::uint64_t>(area.height) > MaxViewPixels)
        throw ToolError("The frames are " + size + " pixels, more than the preview draws (" +
                        std::to_string(MaxViewPixels) + " pixels)");
}

imaging::ArgbImage DrawPreviewFrame(const PreviewFrame& frame, const PreviewLook& look,
                                    const imaging::ArgbImage& background) {
    return imaging::DrawnAsGame(frame.canvas, look.drawing, background);
}

std::vector<std::uint8_t> GroupGif(const std::vector<PreviewFrame>& frames, const PreviewLook& look, int fps,
                                   bool loop, int zoom) {
    if (frames.empty()) throw ToolError("The group has no frames to write");
    const ViewArea area = ViewAreaOf(frames);
    CheckViewArea(area);
    const imaging::ArgbImage background = imaging::DrawBackground(look.background, area.width, area.height);
    imaging::GifAnimation animation;
    animation.width = area.width;
    animation.height = area.height;
    animation.frameCount = static_cast<int>(frames.size());
    animation.frame = [&](int k) { return DrawPreviewFrame(frames[static_cast<std::size_t>(k)], look, background); };
    animation.delays = imaging::GifDelays(animation.frameCount, fps);
    // Cycling: one GIF frame per tick of the cycle, each showing the frame due then.
    std::vector<int> byTick;
    if (!look.drawing.cycleRanges.empty()) {
        byTick = imaging::FramesByTick(animation.frameCount, fps, loop, imaging::CyclePeriod(look.drawing.cycleRanges));
        animation.frameCount = static_cast<int>(byTick.size());
        animation.frame = [&](int k) {
            imaging::GameDrawOptions atTick = look.drawing;
            atTick.cycleTicks += k;
            return imaging::DrawnAsGame(frames[static_cast<std::size_t>(byTick[static_cast<std::size_t>(k)])].canvas, atTick,
                                        background);
        };
        animation.delays.assign(byTick.size(), static_cast<int>(imaging::CycleTick.count() / 10));
    }
    animation.loop = loop;
    animation.zoom = zoom;
    return imaging::EncodeGif(animation);
}

}  // namespace spriteloom::compiler
