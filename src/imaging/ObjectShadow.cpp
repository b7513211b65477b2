#include "imaging/ObjectShadow.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spriteloom::imaging {

namespace {

// High bit of each byte of `x` set where that byte is not 0.
constexpr std::uint64_t NonZeroBytes(std::uint64_t x) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    return (((x & low7) + low7) | x) & ~low7;
}

// target[i] becomes 4 where it is 0 and source[i] is not, for i below `count`. The target may
// lie in the source's row at or left of it: every source byte is read before the target bytes
// that could cover it are written, as in a scan from the left one pixel at a time.
void CastRow(const std::uint8_t* source, std::uint8_t* target, int count) {
    int i = 0;
#if defined(__SSE2__)
    // 16 at a time: a step reads its source bytes before it writes the target bytes, which lie
    // at or left of them, so no step writes a byte a later one reads.
    const __m128i zero = _mm_setzero_si128();
    const __m128i shadow = _mm_set1_epi8(4);
    for (; i + 16 <= count; i += 16) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        const __m128i cast = _mm_andnot_si128(_mm_cmpeq_epi8(s, zero), _mm_cmpeq_epi8(t, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_or_si128(t, _mm_and_si128(cast, shadow)));
    }
#endif
    for (; i + 8 <= count; i += 8) {
        std::uint64_t s, t;
        std::memcpy(&s, source + i, 8);
        std::memcpy(&t, target + i, 8);
        t |= (NonZeroBytes(s) & ~NonZeroBytes(t)) >> 5;  // bit 7 of a byte moved to bit 2: 4
        std::memcpy(target + i, &t, 8);
    }
    for (; i < count; ++i) {
        if (source[i] != 0 && target[i] == 0) target[i] = 4;
    }
}

}  // namespace

void showdowObjects(IndexedImage& image) {
    const int w = image.width;
    const int h = image.height;
    std::uint16_t shadowRow = 0;  // A: 0 until the first source pixel is found
    std::uint16_t steps = 0;      // n: rows for which the shadow row kept pace with the scan, up to 4
    std::uint16_t slant = 0;      // D: columns from a source pixel left to its shadow
    for (int r = 1; r < h; ++r) {
        if (r % 2 == 0) ++slant;
        if (r % 6 == 0) --slant;
        const std::uint8_t* source = image.row(h - 1 - r).data();
        int c = 2;
        if (shadowRow == 0) {
            // The first source pixel found makes its row the shadow row.
            while (c < w && source[c] == 0) ++c;
            if (c < w) shadowRow = static_cast<std::uint16_t>(r);
        }
        if (shadowRow != 0 && shadowRow < h) {
            // Targets left of column 0 are not drawn. The target row may be the source row
            // itself; its targets then lie at or left of the column just read.
            std::uint8_t* target = image.row(h - 1 - shadowRow).data();
            c = std::max(c, static_cast<int>(slant));
            if (c < w) CastRow(source + c, target + (c - slant), w - c);
        }
        if (shadowRow != 0 && steps < 4) {
            ++shadowRow;
            ++steps;
        }
        if (shadowRow != 0 && r % 2 == 0 && steps > 3) ++shadowRow;
        if (shadowRow != 0 && r % 3 == 0 && r % 2 == 1 && steps > 3) ++shadowRow;
    }
}

}  // namespace spriteloom::imaging
