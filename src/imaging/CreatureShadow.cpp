#include "imaging/CreatureShadow.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spriteloom::imaging {

namespace {

constexpr std::uint8_t kShadow = 4;
constexpr std::uint8_t kBorder = 5;
constexpr std::uint8_t kYes = 0xFF;  // a set entry of a per-cell mask

// Row r counted from the bottom.
std::uint8_t* RowFromBottom(IndexedImage& image, int r) { return image.row(image.height - 1 - r).data(); }

// The inner loops over one row, 16 cells a step with SSE2 where it is there, else one by one.
// The rows given to one call never overlap.

#if defined(__SSE2__)
__m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// 0xFF where v < 5.
__m128i BelowBorder(__m128i v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(kBorder - 1)), v); }
#endif

bool AnyNonZero(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(Load(p + i), _mm_setzero_si128())) != 0xFFFF) return true;
#endif
    for (; i < n; ++i)
        if (p[i] != 0) return true;
    return false;
}

// target[i] becomes 4 where source[i] is not 0 and target[i] is 0.
void CastShadow(std::uint8_t* target, const std::uint8_t* source, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i shadow = _mm_set1_epi8(kShadow);
    for (; i + 16 <= n; i += 16) {
        const __m128i t = Load(target + i);
        const __m128i cast = _mm_andnot_si128(_mm_cmpeq_epi8(Load(source + i), zero), _mm_cmpeq_epi8(t, zero));
        Store(target + i, _mm_or_si128(t, _mm_and_si128(cast, shadow)));
    }
#endif
    for (; i < n; ++i)
        if (source[i] != 0 && target[i] == 0) target[i] = kShadow;
}

// cell[i] becomes 5 where it is below 5 and hitA[i] or hitB[i] is set.
void MarkBorder(std::uint8_t* cell, const std::uint8_t* hitA, const std::uint8_t* hitB, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i border = _mm_set1_epi8(kBorder);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = Load(cell + i);
        const __m128i m = _mm_and_si128(_mm_or_si128(Load(hitA + i), Load(hitB + i)), BelowBorder(v));
        Store(cell + i, _mm_or_si128(_mm_andnot_si128(m, v), _mm_and_si128(m, border)));
    }
#endif
    for (; i < n; ++i)
        if ((hitA[i] | hitB[i]) && cell[i] < kBorder) cell[i] = kBorder;
}

// centre[i] = 0xFF where value[i] is 6 or more, else 0. Returns whether any value is 6 or
// more (bit 0) and whether any is 1 to 3 (bit 1).
unsigned FindCentres(std::uint8_t* centre, const std::uint8_t* value, std::size_t n) {
    std::size_t i = 0;
    unsigned found = 0;
#if defined(__SSE2__)
    const __m128i six = _mm_set1_epi8(kBorder + 1);
    const __m128i one = _mm_set1_epi8(1);
    const __m128i two = _mm_set1_epi8(2);
    __m128i high = _mm_setzero_si128();
    __m128i low = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = Load(value + i);
        const __m128i h = _mm_cmpeq_epi8(_mm_max_epu8(v, six), v);
        const __m128i d = _mm_sub_epi8(v, one);  // 1..3 -> 0..2; 0 wraps to 255
        low = _mm_or_si128(low, _mm_cmpeq_epi8(_mm_min_epu8(d, two), d));
        high = _mm_or_si128(high, h);
        Store(centre + i, h);
    }
    if (_mm_movemask_epi8(high)) found |= 1;
    if (_mm_movemask_epi8(low)) found |= 2;
#endif
    for (; i < n; ++i) {
        const std::uint8_t v = value[i];
        centre[i] = v > kBorder ? kYes : 0;
        if (v > kBorder) found |= 1;
        if (v >= 1 && v <= 3) found |= 2;
    }
    return found;
}

// The cells [lo, hi) of row[from, to) from the first to the last that may be a centre (any
// value but 0, 4 and 5); lo == hi when there is none.
std::pair<int, int> CentreSpan(const std::uint8_t* row, int from, int to) {
    const auto none = [](std::uint8_t v) { return v == 0 || v == kShadow || v == kBorder; };
    int lo = from;
    int hi = to;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i shadow = _mm_set1_epi8(kShadow);
    const __m128i border = _mm_set1_epi8(kBorder);
    const auto some = [&](const std::uint8_t* p) {  // bit i: p[i] may be a centre
        const __m128i v = Load(p);
        const __m128i no = _mm_or_si128(_mm_cmpeq_epi8(v, zero),
                                        _mm_or_si128(_mm_cmpeq_epi8(v, shadow), _mm_cmpeq_epi8(v, border)));
        return ~static_cast<unsigned>(_mm_movemask_epi8(no)) & 0xFFFFu;
    };
    for (; lo + 16 <= hi; lo += 16) {
        if (const unsigned m = some(row + lo)) {
            lo += __builtin_ctz(m);
            break;
        }
    }
#endif
    while (lo < hi && none(row[lo])) ++lo;
    if (lo == hi) return {lo, lo};
#if defined(__SSE2__)
    for (; hi - 16 >= lo; hi -= 16) {
        if (const unsigned m = some(row + hi - 16)) {
            hi = hi - 16 + 32 - __builtin_clz(m);
            break;
        }
    }
#endif
    while (hi > lo && none(row[hi - 1])) --hi;
    return {lo, hi};
}

// Values 1 to 3 are centres unless the centre just left of them marks them first; the cells
// are settled left to right, so a stretch of such values alternates. Only those cells are
// visited: 16 at a time are looked over with SSE2 for any of them.
void SettleLowCentres(std::uint8_t* centre, const std::uint8_t* row, int from, int w) {
    const auto settle = [&](int c) {
        const std::uint8_t v = row[c];
        if (v >= 1 && v <= 3) centre[c] = c > 2 && centre[c - 1] ? 0 : kYes;
    };
    int c = from;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    const __m128i two = _mm_set1_epi8(2);
    for (; c + 16 <= w; c += 16) {
        const __m128i d = _mm_sub_epi8(Load(row + c), one);  // 1..3 -> 0..2; 0 wraps to 255
        for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, two), d))); m != 0;
             m &= m - 1)
            settle(c + __builtin_ctz(m));
    }
#endif
    for (; c < w; ++c) settle(c);
}

// The scan goes row by row from row 1 up, and within a row from column 2 to the right. Each
// non-transparent pixel marks the transparent cell below it in the shadow row A; A is set by
// the first such pixel and moves only between rows. So within one row:
//  - while A is 0, the first pixel sets A to this row, and a pixel marking its own row changes
//    nothing (it is itself non-transparent): the row needs no more work;
//  - otherwise A names another row (or lies above the picture), and each pixel of the row
//    marks that row on its own.
void DrawShadow(IndexedImage& image) {
    const int w = image.width;
    const int h = image.height;
    const auto cells = static_cast<std::size_t>(w - 2);
    std::uint16_t a = 0;  // the shadow row; 0 while no figure pixel has been found
    std::uint16_t n = 0;  // steps taken with the scan, up to 4
    for (int r = 1; r < h; ++r) {
        const std::uint8_t* source = RowFromBottom(image, r);
        if (a == 0) {
            if (AnyNonZero(source + 2, cells)) a = static_cast<std::uint16_t>(r);
        } else if (a < h && a != r) {
            CastShadow(RowFromBottom(image, a) + 2, source + 2, cells);
        }
        if (a != 0 && n < 4) {
            ++a;
            ++n;
        }
        if (a != 0 && r % 3 == 0 && n > 3) ++a;
    }
}

// The border scan changes the picture as it goes, but only by turning cells below 5 into 5.
// Whether a cell is a centre when the scan reaches it therefore depends on its value at that
// moment: 6 and up always is one; 0, 4 and 5 never are; 1 to 3 is one unless an earlier centre
// has turned it into 5 by then. The centres of the row below have done their marking before
// the row is looked at, so only the centre just left of a cell remains to be settled. The rows
// are done one at a time: first the centres of the row, then the cells they mark (left and
// right in the row, the same column in the rows below and above).
void DrawLightBorder(IndexedImage& image) {
    const int w = image.width;
    const int h = image.height;
    // centre[c] for the row at hand, 0xFF for a centre; all 0 between rows.
    std::vector<std::uint8_t> centres(static_cast<std::size_t>(w) + 1, 0);
    std::uint8_t* centre = centres.data();
    for (int r = 1; r < h; ++r) {
        std::uint8_t* row = RowFromBottom(image, r);
        // Only the cells from the first to the last that may be a centre need looking at.
        const auto [lo, hi] = CentreSpan(row, 2, w);
        if (lo >= hi) continue;
        const auto span = static_cast<std::size_t>(hi - lo);
        const unsigned found = FindCentres(centre + lo, row + lo, span);
        if (found & 2) SettleLowCentres(centre, row, lo, hi);
        MarkBorder(RowFromBottom(image, r - 1) + lo, centre + lo, centre + lo, span);
        if (r + 1 < h) MarkBorder(RowFromBottom(image, r + 1) + lo, centre + lo, centre + lo, span);
        // In the row, the cells beside the centres: column c has its left neighbour at c - 1
        // and its right one at c + 1 (centre[0], centre[1] and centre[w] stay 0).
        const int from = std::max(1, lo - 1);
        const int to = std::min(w, hi + 1);
        MarkBorder(row + from, centre + from - 1, centre + from + 1, static_cast<std::size_t>(to - from));
        std::fill(centre + lo, centre + hi, std::uint8_t{0});
    }
}

}  // namespace

void showdowCreture(IndexedImage& image, bool shadow, bool lightBorder) {
    if (image.width < 3 || image.height < 2) return;
    if (shadow) DrawShadow(image);
    if (lightBorder) DrawLightBorder(image);
}

}  // namespace spriteloom::imaging
