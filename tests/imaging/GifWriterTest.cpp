// GIFs written, then decoded back with giflib's reader.
#include "imaging/GifWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/ToolError.h"
#include "support/GifDecode.h"

namespace spriteloom::imaging {
namespace {

using testing::DecodedGif;

// Frame k: a gradient of `colours` colours that differs from frame to frame.
ArgbImage Gradient(int width, int height, int colours, int k) {
    // The pixel's index wraps at `colours`, with its low byte in one channel and its high byte in
    // the next, so 1000 colours need values 0 to 255 and 0 to 3. The last channel is k * 40, which
    // keeps the frames of one animation from sharing a colour: 4 frames of 6 colours make 24. An
    // image needs at least `colours` pixels to show them all.
    ArgbImage image(width, height);
    for (std::size_t p = 0; p < image.pixels.size(); ++p) {
        const int c = static_cast<int>(p) % colours;
        image.pixels[p] = OpaqueRgb(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                    static_cast<std::uint8_t>(k * 40));
    }
    return image;
}

// The frame function captures by value, so it outlives this call, and it gives the same picture
// whenever it is asked for the same k. A writer that asks for a frame twice relies on that.
GifAnimation Animation(int width, int height, int frames, int colours, int fps) {
    GifAnimation animation;
    animation.width = width;
    animation.height = height;
    animation.frameCount = frames;
    animation.frame = [=](int k) { return Gradient(width, height, colours, k); };
    animation.delays = GifDelays(frames, fps);
    return animation;
}

TEST(GifWriter, FramesDelaysSizeAndLoopComeBack) {
    GifAnimation animation = Animation(7, 5, 4, 6, 30);
    const DecodedGif gif = testing::DecodeGif(EncodeGif(animation));
    EXPECT_EQ(gif.width, 7);
    EXPECT_EQ(gif.height, 5);
    EXPECT_TRUE(gif.loops);
    EXPECT_TRUE(gif.globalTable) << "24 colours in all share one table";
    // At 30 fps the frames end at 3.33, 6.67, 10 and 13.33 hundredths of a second. Rounded, these
    // are 3, 7, 10 and 13, and the delays are the steps between them.
    EXPECT_EQ(gif.delays, (std::vector<int>{3, 4, 3, 3}));
    ASSERT_EQ(gif.frames.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(gif.frames[static_cast<std::size_t>(k)], Gradient(7, 5, 6, k)) << k;

    animation.loop = false;
    EXPECT_FALSE(testing::DecodeGif(EncodeGif(animation)).loops) << "played once";
}

// WriteGif hands the same bytes over in pieces as they are made; what the sink raises stops it.
TEST(GifWriter, WrittenAsItIsMadeTheSameBytesInPieces) {
    // The small animation has 24 colours and fits one table; the large one has 1000 in each frame,
    // more than the 256 a table holds, so the streamed way is compared with EncodeGif for reduced
    // colours as well.
    for (const GifAnimation& animation : {Animation(7, 5, 4, 6, 30), Animation(600, 500, 6, 1000, 10)}) {
        std::vector<std::uint8_t> streamed;
        std::size_t pieces = 0;
        int framesMade = 0;
        GifAnimation counted = animation;
        // Counts the calls WriteGif makes. EncodeGif below is given the uncounted animation, so
        // its own calls do not add to the number.
        counted.frame = [&](int k) {
            ++framesMade;
            return animation.frame(k);
        };
        WriteGif(counted, [&](std::span<const std::uint8_t> piece) {
            EXPECT_FALSE(piece.empty());
            EXPECT_LE(piece.size(), std::size_t{2} << 20);
            streamed.insert(streamed.end(), piece.begin(), piece.end());
            ++pieces;
        });
        EXPECT_EQ(streamed, EncodeGif(animation));
        EXPECT_LE(framesMade, 2 * animation.frameCount) << "each frame made at most twice";
        // With pieces of at most 2 MiB, more than 3 MiB cannot have come in one. Shorter output
        // may, so nothing is asked of it.
        if (streamed.size() > (std::size_t{3} << 20)) EXPECT_GT(pieces, 1u);
    }
    // A type that nothing else throws: catching it shows that the sink's own exception comes
    // through WriteGif unchanged, not wrapped in a ToolError.
    struct Full {};
    int calls = 0;
    EXPECT_THROW(WriteGif(Animation(600, 500, 6, 1000, 10),
                          [&](std::span<const std::uint8_t>) {
                              ++calls;
                              throw Full{};
                          }),
                 Full);
    EXPECT_EQ(calls, 1) << "nothing more is written after the sink fails";
    // An animation without frames has to be refused before the first byte reaches the sink, or a
    // caller would be left with the start of a file.
    EXPECT_THROW(WriteGif(GifAnimation{}, [](std::span<const std::uint8_t>) { ADD_FAILURE() << "written"; }), ToolError);
}

TEST(GifWriter, AZoomMakesEveryPixelASquare) {
    GifAnimation animation = Animation(3, 2, 2, 5, 10);
    // The zoom multiplies both sides, 3 x 2 becoming 12 x 8, while the frame function still gives
    // pictures of the unzoomed size.
    animation.zoom = 4;
    const DecodedGif gif = testing::DecodeGif(EncodeGif(animation));
    EXPECT_EQ(gif.width, 12);
    EXPECT_EQ(gif.height, 8);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[1], ScaledUp(Gradient(3, 2, 5, 1), 4));
}

TEST(GifWriter, FramesOfManyColours) {
    // 200 colours a frame, 400 in all: each frame gets its own exact table.
    {
        const DecodedGif gif = testing::DecodeGif(EncodeGif(Animation(20, 20, 2, 200, 10)));
        EXPECT_FALSE(gif.globalTable);
        ASSERT_EQ(gif.frames.size(), 2u);
        for (int k = 0; k < 2; ++k) EXPECT_EQ(gif.frames[static_cast<std::size_t>(k)], Gradient(20, 20, 200, k)) << k;
    }
    // 1000 colours in one frame: reduced to at most 256, each pixel near its colour.
    {
        const DecodedGif gif = testing::DecodeGif(EncodeGif(Animation(40, 25, 1, 1000, 10)));
        ASSERT_EQ(gif.frames.size(), 1u);
        const ArgbImage source = Gradient(40, 25, 1000, 0);
        // The distinct colours of the decoded frame, which count what the reduction really left,
        // not what the table has room for.
        std::set<Argb> used(gif.frames[0].pixels.begin(), gif.frames[0].pixels.end());
        EXPECT_LE(used.size(), 256u);
        for (std::size_t p = 0; p < source.pixels.size(); ++p) {
            // The shift binds before the mask, so this takes one 8-bit channel. It is made an int
            // so that the difference below can be negative.
            const auto channel = [](Argb c, int shift) { return static_cast<int>(c >> shift & 0xFF); };
            for (int shift : {16, 8, 0})
                ASSERT_LE(std::abs(channel(source.pixels[p], shift) - channel(gif.frames[0].pixels[p], shift)), 16)
                    << "pixel " << p;
        }
    }
}

TEST(GifWriter, Delays) {
    struct Case {
        int fps;
        std::vector<int> delays;
    };
    // Each delay is the step between rounded frame ends, so errors do not add up: 7 fps ends
    // frames at 14.29, 28.57, 42.86 and 57.14, rounded to 14, 29, 43 and 57, which gives 14, 15,
    // 14, 14. At 60 fps the steps would fall to 1 at times, and the floor of 2 takes over.
    const Case cases[] = {
        {10, {10, 10, 10}},
        {30, {3, 4, 3, 3, 4, 3}},  // 10 cs every 3 frames
        {7, {14, 15, 14, 14}},
        {1, {100, 100}},
        {50, {2, 2, 2}},
        {60, {2, 2, 2}},  // the shortest delay viewers keep
    };
    for (const Case& c : cases)
        EXPECT_EQ(GifDelays(static_cast<int>(c.delays.size()), c.fps), c.delays) << c.fps << " fps";
}

TEST(GifWriter, RefusesWhatAGifCannotHold) {
    EXPECT_THROW(EncodeGif(GifAnimation{}), ToolError) << "no frames";
    GifAnimation wrongSize = Animation(4, 4, 2, 3, 10);
    // Frame 0 has the promised size and frame 1 is a pixel too wide, so checking the first frame
    // alone would not be enough.
    wrongSize.frame = [](int k) { return ArgbImage(k == 0 ? 4 : 5, 4); };
    EXPECT_THROW(EncodeGif(wrongSize), ToolError);
    // 10000 pixels fit a GIF's 16-bit width; the zoom makes them 80000, so the limit has to be
    // held against the zoomed size.
    GifAnimation tooLarge = Animation(10000, 1, 1, 3, 10);
    tooLarge.zoom = 8;
    try {
        EncodeGif(tooLarge);
        ADD_FAILURE() << "80000 pixels wide";
    } catch (const ToolError& e) {
        EXPECT_NE(e.text().find("65535"), std::string::npos) << e.text();
    }
}

}  // namespace
}  // namespace spriteloom::imaging
