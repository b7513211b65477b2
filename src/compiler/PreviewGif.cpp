/*
 * Writes a group of frames as an animated GIF, in pieces handed to a sink. GroupGif and the
 * SpriteSource form both end in the WriteGroupGif that takes heads and a frame maker. That one
 * sizes and checks the animation from the heads, draws the background once, and lets
 * imaging::WriteGif ask for drawn frames through a callback. The plain and the cycling callback
 * share a cache of one frame, and the locals they refer to live until the writing ends.
 */
#include "compiler/PreviewGif.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "imaging/GifWriter.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

// Sides are capped before the cast, so a huge unsigned side cannot turn into a negative int. No
// frames give 0 x 0, which CheckViewArea refuses.
ViewArea ViewAreaOf(const std::vector<PreviewFrame>& frames) {
    constexpr std::uint32_t kLargest = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    ViewArea area;
    for (const PreviewFrame& f : frames) {
        area.width = std::max(area.width, static_cast<int>(std::min(f.head.fullWidth, kLargest)));
        area.height = std::max(area.height, static_cast<int>(std::min(f.head.fullHeight, kLargest)));
    }
    return area;
}

void CheckViewArea(const ViewArea& area) {
    const std::string size = std::to_string(area.width) + " x " + std::to_string(area.height);
    if (area.width < 1 || area.height < 1) throw ToolError("The frames are " + size + " pixels: there is nothing to show");
    // Multiplied in 64 bits, as the product of two int sides can overflow an int. The limit is
    // 67,108,864 pixels: 8192 x 8192 passes, 8193 x 8192 does not.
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
    std::vector<std::uint8_t> bytes;
    // The frames serve as their own heads, and the maker copies one out when asked.
    WriteGroupGif(
        frames, [&](std::size_t k) { return frames[k]; }, look, fps, loop, zoom,
        [&](std::span<const std::uint8_t> part) { bytes.insert(bytes.end(), part.begin(), part.end()); });
    return bytes;
}

void WriteGroupGif(const std::vector<PreviewFrame>& heads, const PreviewFrameMaker& frame, const PreviewLook& look,
                   int fps, bool loop, int zoom, const imaging::GifSink& sink) {
    if (heads.empty()) throw ToolError("The group has no frames to write");
    if (heads.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw ToolError("The group has more frames than a GIF is written of");
    const ViewArea area = ViewAreaOf(heads);
    CheckViewArea(area);
    imaging::GifAnimation animation;
    animation.width = area.width;
    animation.height = area.height;
    animation.frameCount = static_cast<int>(heads.size());
    animation.delays = imaging::GifDelays(animation.frameCount, fps);
    animation.loop = loop;
    animation.zoom = zoom;
    imaging::CheckGifSize(animation);
    const imaging::ArgbImage background = imaging::DrawBackground(look.background, area.width, area.height);
    // The frame last made, kept while the GIF frames that show it follow one another.
    std::optional<PreviewFrame> made;
    std::size_t madeIndex = 0;
    const auto canvasOf = [&](std::size_t k) -> const imaging::IndexedImage& {
        if (!made || madeIndex != k) {
            // The old frame is released before the next is made, so the cache does not add a
            // second one to memory; if frame(k) throws, the cache stays empty and no stale frame
            // is shown.
            made.reset();
            made = frame(k);
            madeIndex = k;
        }
        return made->canvas;
    };
    animation.frame = [&](int k) {
        return imaging::DrawnAsGame(canvasOf(static_cast<std::size_t>(k)), look.drawing, background);
    };
    // Cycling: one GIF frame per tick of the cycle, each showing the frame due then.
    std::vector<int> byTick;
    // byTick is declared outside this block because the callback below refers to it until WriteGif
    // returns.
    if (!look.drawing.cycleRanges.empty()) {
        byTick = imaging::FramesByTick(animation.frameCount, fps, loop, imaging::CyclePeriod(look.drawing.cycleRanges));
        animation.frameCount = static_cast<int>(byTick.size());
        animation.frame = [&](int k) {
            // Works on a copy, so each shift counts from the look's own start: with byTick {0, 0,
            // 1} and cycleTicks 5, GIF frame 2 shows frame 1 at tick 7.
            imaging::GameDrawOptions atTick = look.drawing;
            atTick.cycleTicks += k;
            return imaging::DrawnAsGame(canvasOf(static_cast<std::size_t>(byTick[static_cast<std::size_t>(k)])), atTick,
                                        background);
        };
        // Equal delays of one tick replace those made from fps, which now counts only through
        // byTick.
        animation.delays.assign(byTick.size(), static_cast<int>(imaging::CycleTick.count() / 10));
    }
    imaging::WriteGif(animation, sink);
}

void WriteGroupGif(const SpriteSource& source, std::size_t group, const PreviewLook& look, int fps, bool loop, int zoom,
                   const imaging::GifSink& sink) {
    WriteGroupGif(
        source.GroupHeads(group), [&](std::size_t k) { return source.GroupFrame(group, k); }, look, fps, loop, zoom,
        sink);
}

}  // namespace spriteloom::compiler
