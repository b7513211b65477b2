/*
 * Packs a frame into a type-2 record: the width is checked first, then EncodeBlockRecord is given
 * CodeBlockType2 as its block coder.
 */
#include "encoders/ConverFileBMPtoPCX2.h"

#include <cstring>

#include "encoders/BlockRecord.h"

namespace spriteloom::encoders {

std::size_t CodeBlockType2(const std::uint8_t* px, std::uint8_t* out) {
    std::uint8_t* w = out;
    int j = 0;
    while (j < BlockPixels) {
        // k only climbs within a pass: in 3, 3, 1, 0 the 3s become 97 (3 * 32 + 1), the 1 goes raw
        // as 0xE0, 1, and the 0 waits for the next pass.
        for (int k = 0; k <= 6 && j < BlockPixels; ++k) {
            if (px[j] != k) continue;
            int n = 1;
            while (j + n < BlockPixels && px[j + n] == k) ++n;
            *w++ = static_cast<std::uint8_t>(k * 32 + n - 1);
            j += n;
        }
        if (j < BlockPixels && px[j] != 0) {
            int n = 1;
            while (j + n < BlockPixels && px[j + n] != 0) ++n;
            *w++ = static_cast<std::uint8_t>(0xE0 + n - 1);
            std::memcpy(w, px + j, static_cast<std::size_t>(n));
            w += n;
            j += n;
        }
    }
    return static_cast<std::size_t>(w - out);
}

void ConverFileBMPtoPCX2Into(const imaging::IndexedImage& frame, const FrameOptions& options, PageBuffer& record) {
    CheckBlockWidth(frame.width, 2);
    EncodeBlockRecord(frame, options, 2, CodeBlockType2, record);
}

}  // namespace spriteloom::encoders
