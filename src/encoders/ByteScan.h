#pragma once

// Small scanners over rows of palette indices, the inner loops of the opaque-bounds scan and of
// the run-length coders. SSE2 does 16 bytes a step where it is available (always on x86-64);
// elsewhere a plain byte loop gives the same answers.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spriteloom::encoders::scan {

// How many bytes from p[0] onward, at most n, equal v without a break.
inline std::size_t CountEqual(const std::uint8_t* p, std::size_t n, std::uint8_t v) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i vv = _mm_set1_epi8(static_cast<char>(v));
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned eq = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, vv)));
        if (eq != 0xFFFFu) return i + static_cast<std::size_t>(__builtin_ctz(~eq));
    }
#endif
    while (i < n && p[i] == v) ++i;
    return i;
}

// How many of the last bytes of p[0..n) equal v without a break.
inline std::size_t CountEqualAtEnd(const std::uint8_t* p, std::size_t n, std::uint8_t v) {
    std::size_t i = n;  // p[i..n) all equal v
#if defined(__SSE2__)
    const __m128i vv = _mm_set1_epi8(static_cast<char>(v));
    for (; i >= 16; i -= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 16));
        const unsigned eq = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, vv)));
        if (eq != 0xFFFFu) {
            // The highest byte that differs: bit 15 - clz within the 16-bit mask.
            const unsigned ne = ~eq & 0xFFFFu;
            const std::size_t last = static_cast<std::size_t>(31 - __builtin_clz(ne));
            return n - (i - 16 + last + 1);
        }
    }
#endif
    while (i > 0 && p[i - 1] == v) --i;
    return n - i;
}

// How many bytes from p[0] onward, at most n, are 8 or more without a break.
inline std::size_t CountAtLeast8(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi8(static_cast<char>(0xF8));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned low =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, high), zero)));
        if (low != 0) return i + static_cast<std::size_t>(__builtin_ctz(low));
    }
#endif
    while (i < n && p[i] >= 8) ++i;
    return i;
}

}  // namespace spriteloom::encoders::scan
