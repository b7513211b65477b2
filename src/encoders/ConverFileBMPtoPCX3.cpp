#include "encoders/ConverFileBMPtoPCX3.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "encoders/BlockRecord.h"
#include "imaging/BmpFile.h"
#include "imaging/ObjectShadow.h"
#include "imaging/SizePicture.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spriteloom::encoders {

namespace {

constexpr std::uint32_t kType = 3;

}  // namespace

void PrepareType3FrameInPlace(imaging::IndexedImage& picture, const FrameOptions& options) {
    // Checked before the shadow is drawn, so a refused size leaves the picture unchanged.
    if (options.fixedSize) CheckFixedSizeFits(options);
    if (options.shadow) imaging::showdowObjects(picture);
    if (options.fixedSize) imaging::SizePicture(picture, options.fixedWidth, options.fixedHeight);
}

imaging::IndexedImage PrepareType3Frame(const imaging::IndexedImage& frame, const FrameOptions& options) {
    imaging::IndexedImage picture = frame;
    PrepareType3FrameInPlace(picture, options);
    return picture;
}

std::size_t CodeBlockType3ByteByByte(const std::uint8_t* px, std::uint8_t* out) {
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

#if defined(__SSE2__)
namespace {

// The segment starts of 16 pixels x, with `before` the 16 pixels one to the left: an index of 0
// to 6 that differs from the one before it, or one of 7 and up after one of 0 to 6.
unsigned Starts16(__m128i x, __m128i before) {
    const __m128i six = _mm_set1_epi8(6);
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(x, six), x);
    const __m128i lowBefore = _mm_cmpeq_epi8(_mm_min_epu8(before, six), before);
    const __m128i starts =
        _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(x, before), low), _mm_andnot_si128(low, lowBefore));
    return static_cast<unsigned>(_mm_movemask_epi8(starts));
}

}  // namespace

// The block's segment starts as one mask of 32 bits (two 16-byte compares), walked bit by bit; a
// raw segment of up to 16 pixels is copied with one 16-byte store where the block and the room
// go on that far (the bytes past it are written over by what follows, or lie in the room).
std::size_t CodeBlockType3(const std::uint8_t* px, std::uint8_t* out) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 16));
    std::uint32_t starts = Starts16(first, _mm_slli_si128(first, 1)) |
                           Starts16(second, _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 15))) << 16 | 1u;
    std::uint8_t* w = out;
    while (starts != 0) {
        const int s = __builtin_ctz(starts);
        starts &= starts - 1;
        const int n = (starts != 0 ? __builtin_ctz(starts) : BlockPixels) - s;
        const std::uint8_t v = px[s];
        if (v < 7) {
            *w++ = static_cast<std::uint8_t>(v * 32 + n - 1);
            continue;
        }
        *w++ = static_cast<std::uint8_t>(0xE0 + n - 1);
        if (n <= 16 && s + 16 <= BlockPixels && (w - out) + 16 <= static_cast<std::ptrdiff_t>(MaxBlockBytes))
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + s)));
        else
            std::memcpy(w, px + s, static_cast<std::size_t>(n));
        w += n;
    }
    return static_cast<std::size_t>(w - out);
}
#else
std::size_t CodeBlockType3(const std::uint8_t* px, std::uint8_t* out) { return CodeBlockType3ByteByByte(px, out); }
#endif

void ConverFileBMPtoPCX3Into(imaging::IndexedImage& frame, const FrameOptions& options, PageBuffer& record) {
    // The width the record will have, checked before any preparation is spent on the frame.
    CheckBlockWidth(options.fixedSize ? std::max(options.fixedWidth, 0) : frame.width, kType);
    if (options.shadow || options.fixedSize) PrepareType3FrameInPlace(frame, options);
    EncodeBlockRecord(frame, options, kType, CodeBlockType3, record);
}

}  // namespace spriteloom::encoders
