#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "imaging/GameDrawing.h"

namespace spriteloom::imaging {

// The largest side a GIF can have.
inline constexpr int MaxGifSide = 65535;

// An animation to write as a GIF: `frameCount` frames of `width` x `height` colours each,
// made on demand by `frame(k)` (so that only one frame is held at a time), each shown for its
// delay in centiseconds, every pixel written as a `zoom` x `zoom` square.
struct GifAnimation {
    int width = 0;
    int height = 0;
    int frameCount = 0;
    std::function<ArgbImage(int)> frame;
    std::vector<int> delays;  // one per frame
    bool loop = true;         // false: the animation plays once and stays on its last frame
    int zoom = 1;
};

// The delays of `frames` frames at `fps` frames per second, in centiseconds: whole numbers
// whose running sum stays within half a centisecond of the exact time, and at least 2 each,
// the shortest delay GIF viewers keep (so rates above 50 fps play at 50).
std::vector<int> GifDelays(int frames, int fps);

// The GIF (89a) file of the animation. When all frames together use at most 256 colours they
// share one colour table and every colour is kept exactly; otherwise each frame has its own
// table, exact when the frame has at most 256 colours, else reduced to 256 (median cut). A
// looping animation carries the loop extension (loop for ever). Raises ToolError for an
// animation without frames, with a frame of the wrong size, or larger than a GIF can hold.
std::vector<std::uint8_t> EncodeGif(const GifAnimation& animation);

// Where a GIF goes as it is made: given its bytes in order, a piece at a time (a piece of up to
// about a megabyte). What it raises stops the GIF and reaches the caller.
using GifSink = std::function<void(std::span<const std::uint8_t>)>;

// The same GIF handed to `sink` as it is made, so that no more than one frame and one piece
// of the file are held at a time; each frame is made twice (once for its colours, once to
// write it). The checks come before the first byte.
void WriteGif(const GifAnimation& animation, const GifSink& sink);

// Raises EncodeGif's ToolError for a zoom or size a GIF cannot hold (frames and delays aside).
void CheckGifSize(const GifAnimation& animation);

}  // namespace spriteloom::imaging
