#include "encoders/ConverFileBMPtoPCX3.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "encoders/BlockRecord.h"
#include "imaging/BmpFile.h"
#include "imaging/ObjectShadow.h"
#include "imaging/SizePicture.h"

namespace spriteloom::encoders {

namespace {

constexpr std::uint32_t kType = 3;

}  // namespace

void PrepareType3FrameInPlace(imaging::IndexedImage& picture, const FrameOptions& options) {
    if (options.fixedSize) CheckFixedSizeFits(options);
    if (options.shadow) imaging::showdowObjects(picture);
    if (options.fixedSize) imaging::SizePicture(picture, options.fixedWidth, options.fixedHeight);
}

imaging::IndexedImage PrepareType3Frame(const imaging::IndexedImage& frame, const FrameOptions& options) {
    imaging::IndexedImage picture = frame;
    PrepareType3FrameInPlace(picture, options);
    return picture;
}

std::size_t CodeBlockType3(const std::uint8_t* px, std::uint8_t* out) {
    std::uint8_t* w = out;
    int j = 0;
    while (j < BlockPixels) {
        const std::uint8_t v = px[j];
        int n = 1;
        if (v < 7) {
            while (j + n < BlockPixels && px[j + n] == v) ++n;
            *w++ = static_cast<std::uint8_t>(v * 32 + n - 1);
        } else {
            while (j + n < BlockPixels && px[j + n] >= 7) ++n;
            *w++ = static_cast<std::uint8_t>(0xE0 + n - 1);
            std::memcpy(w, px + j, static_cast<std::size_t>(n));
            w += n;
        }
        j += n;
    }
    return static_cast<std::size_t>(w - out);
}

void ConverFileBMPtoPCX3Into(imaging::IndexedImage& frame, const FrameOptions& options, PageBuffer& record) {
    // The width the record will have, checked before any preparation is spent on the frame.
    CheckBlockWidth(options.fixedSize ? std::max(options.fixedWidth, 0) : frame.width, kType);
    if (options.shadow || options.fixedSize) PrepareType3FrameInPlace(frame, options);
    EncodeBlockRecord(frame, options, kType, CodeBlockType3, record);
}

}  // namespace spriteloom::encoders
