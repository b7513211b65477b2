/*
 * DecodeGif hands giflib a read callback over a byte vector, lets it slurp the whole file, then
 * copies screen size, loop mark, delays and pixels into a DecodedGif that no longer depends on
 * giflib. Failures are reported to the running test without ending it, and the caller gets an
 * empty result if the file can't be opened or read.
 */
#pragma once

// Decodes a GIF with giflib's reader, for the tests of the GIF writer and the preview command.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/GameDrawing.h"

namespace spriteloom::testing {

struct DecodedGif {
    int width = 0;
    int height = 0;
    bool loops = false;
    bool globalTable = false;
    // In hundredths of a second, as GIF stores them, one per entry of `frames`.
    std::vector<int> delays;
    std::vector<imaging::ArgbImage> frames;  // each frame's pixels through its colour table
};

// The read position that giflib carries in UserData. It borrows the bytes, so they must outlive
// the decoding, and `at` never passes their end.
struct GifBytesReader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

inline int ReadGifBytes(GifFileType* gif, GifByteType* into, int count) {
    auto* reader = static_cast<GifBytesReader*>(gif->UserData);
    // A request beyond the end is cut to what is left; the short count tells giflib that the data
    // ran out.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), reader->bytes->size() - reader->at);
    std::memcpy(into, reader->bytes->data() + reader->at, n);
    reader->at += n;
    return static_cast<int>(n);
}

inline DecodedGif DecodeGif(const std::vector<std::uint8_t>& bytes) {
    DecodedGif out;
    GifBytesReader reader{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadGifBytes, &error);
    if (!gif) {
        ADD_FAILURE() << "DGifOpen: " << GifErrorString(error);
        return out;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "DGifSlurp: " << GifErrorString(gif->Error);
        // The handle must be closed after a failed slurp too, or what giflib has allocated leaks.
        DGifCloseFile(gif, &error);
        return out;
    }
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    out.globalTable = gif->SColorMap != nullptr;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // Only the extension's 11-byte name is checked, so `loops` is set whatever repeat
            // count follows.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
                out.loops = true;
        }
        // Zeroed first, so a frame without a control block records a delay of 0 beside its failure
        // and the lists stay equally long.
        GraphicsControlBlock control{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "frame " << i + 1 << " has its delay";
        out.delays.push_back(control.DelayTime);
        // A frame's own colour table takes precedence over the global one.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        // The size is the frame's own rectangle, not the screen's, and its position on the screen
        // is not kept.
        imaging::ArgbImage frame(image.ImageDesc.Width, image.ImageDesc.Height);
        for (std::size_t p = 0; p < frame.pixels.size(); ++p) {
            const GifColorType c = map->Colors[image.RasterBits[p]];
            frame.pixels[p] = imaging::OpaqueRgb(c.Red, c.Green, c.Blue);
        }
        out.frames.push_back(frame);
    }
    DGifCloseFile(gif, &error);
    return out;
}

}  // namespace spriteloom::testing
