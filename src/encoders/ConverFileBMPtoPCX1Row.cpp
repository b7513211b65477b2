// The type-1 row coder. A row is cut into segments where the coding changes: a pixel starts a
// new segment when it is a low index (0 to 7) that differs from the pixel before it, or when
// it is index 8 or up after a low index. Each segment is then one run (split every 254 pixels)
// or one raw stretch (split every 255). The places where segments start are found as bit masks,
// 16 pixels a step with SSE2 (always there on x86-64) or 32 with AVX2 where the processor has
// it (asked once, at the first row), and the segments are walked bit by bit; short segments,
// the common case of shaded figures, then cost a few instructions each, and with AVX2 a
// stretch of one-pixel segments (shading dithered every other pixel) is coded eight pixels at a
// time with a shuffle. A plain byte loop gives
// the same bytes and is what the others are tested against.
#include <algorithm>
#include <cstring>

#include "encoders/ConverFileBMPtoPCX1.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define SPRITELOOM_ROW_AVX2 1
#endif

namespace spriteloom::encoders {

namespace {

constexpr std::uint8_t kRawMarker = 255;
constexpr std::size_t kMaxRun = 254;
constexpr std::size_t kMaxRaw = 255;

// The pixels whose segment starts are found in one go: the masks of one block fit on the stack.
constexpr std::size_t kBlock = 1024;
constexpr std::size_t kBlockWords = kBlock / 64;

// Fills words[0 .. (count + 63) / 64) with the segment starts of pixels from .. from + count:
// bit j of word j / 64 is set where pixel from + j starts a segment (pixel 0 left to the caller).
using StartsFunction = void (*)(const std::uint8_t* p, std::size_t from, std::size_t count, std::uint64_t* words);

inline bool StartsSegment(const std::uint8_t* p, std::size_t i) {
    const bool low = p[i] < 8;
    const bool lowBefore = p[i - 1] < 8;
    return (low && p[i] != p[i - 1]) || (lowBefore && !low);
}

// The pixels from `j` on that no whole vector step covers.
inline void StartsOneByOne(const std::uint8_t* p, std::size_t from, std::size_t j, std::size_t count,
                           std::uint64_t* words) {
    for (; j < count; ++j) {
        const std::size_t i = from + j;
        if (i > 0 && StartsSegment(p, i)) words[j / 64] |= std::uint64_t{1} << (j % 64);
    }
}

void StartsPlain(const std::uint8_t* p, std::size_t from, std::size_t count, std::uint64_t* words) {
    std::fill(words, words + (count + 63) / 64, 0);
    StartsOneByOne(p, from, 0, count, words);
}

#if defined(__SSE2__)
// The starts of 16 pixels at p + i, with `before` the 16 pixels at p + i - 1.
inline unsigned Starts16(__m128i x, __m128i before) {
    const __m128i high = _mm_set1_epi8(static_cast<char>(0xF8));
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_cmpeq_epi8(_mm_and_si128(x, high), zero);
    const __m128i lowBefore = _mm_cmpeq_epi8(_mm_and_si128(before, high), zero);
    const __m128i same = _mm_cmpeq_epi8(x, before);
    const __m128i starts = _mm_or_si128(_mm_andnot_si128(same, low), _mm_andnot_si128(low, lowBefore));
    return static_cast<unsigned>(_mm_movemask_epi8(starts));
}

inline __m128i Load16(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The first 16 pixels of a row (or fewer steps when the block is short); returns the next j.
inline std::size_t StartsOfRowStart(const std::uint8_t* p, std::size_t from, std::size_t count,
                                    std::uint64_t* words) {
    if (from != 0 || count < 16) return 0;
    const __m128i x = Load16(p);
    words[0] |= Starts16(x, _mm_slli_si128(x, 1));  // bit 0 is the caller's
    return 16;
}

void StartsSse2(const std::uint8_t* p, std::size_t from, std::size_t count, std::uint64_t* words) {
    std::fill(words, words + (count + 63) / 64, 0);
    std::size_t j = StartsOfRowStart(p, from, count, words);
    for (; j + 16 <= count; j += 16) {
        const std::uint8_t* at = p + from + j;
        words[j / 64] |= std::uint64_t{Starts16(Load16(at), Load16(at - 1))} << (j % 64);
    }
    StartsOneByOne(p, from, j, count, words);
}
#endif

#if defined(SPRITELOOM_ROW_AVX2)
// A call of its own, not inlined into CodeRowAvx2: no 256-bit value is spilled to the stack of
// the larger function, which MinGW does not align to 32 bytes for it.
__attribute__((target("avx2"), noinline)) void StartsAvx2(const std::uint8_t* p, std::size_t from, std::size_t count,
                                                 std::uint64_t* words) {
    std::fill(words, words + (count + 63) / 64, 0);
    std::size_t j = 0;
    if (from == 0 && count >= 32) {  // the row's first 32 pixels as two SSE2 steps
        const __m128i x = Load16(p);
        words[0] |= Starts16(x, _mm_slli_si128(x, 1));
        words[0] |= std::uint64_t{Starts16(Load16(p + 16), Load16(p + 15))} << 16;
        j = 32;
    }
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0xF8));
    const __m256i zero = _mm256_setzero_si256();
    for (; j + 32 <= count; j += 32) {
        const std::uint8_t* at = p + from + j;
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
        const __m256i low = _mm256_cmpeq_epi8(_mm256_and_si256(x, high), zero);
        const __m256i lowBefore = _mm256_cmpeq_epi8(_mm256_and_si256(before, high), zero);
        const __m256i same = _mm256_cmpeq_epi8(x, before);
        const __m256i starts = _mm256_or_si256(_mm256_andnot_si256(same, low), _mm256_andnot_si256(low, lowBefore));
        words[j / 64] |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(starts))} << (j % 64);
    }
    StartsOneByOne(p, from, j, count, words);
}

// Whether the processor has AVX2 and the system saves the 256-bit registers (asked with cpuid
// and xgetbv here rather than with the compiler's cpu_supports, which adds a constructor to
// every start of the program). Asked once: cpuid is slow in a virtual machine.
bool AskForAvx2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool osSaves = (c & bit_OSXSAVE) != 0;
    if (!osSaves || (c & bit_AVX) == 0) return false;
    unsigned lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 0x6) != 0x6) return false;  // XMM and YMM state
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & bit_AVX2) != 0;
}

bool HasAvx2() {
    static const bool has = AskForAvx2();
    return has;
}
#endif

// Writes the segment of `length` pixels at p + s; `end` is the row's length, `limit` the end of
// the room for the row's bytes. A raw stretch is copied 16 bytes a step where the row and the
// room go on far enough (the bytes past it are written over by what follows), else by memcpy.
inline std::uint8_t* Segment(const std::uint8_t* p, std::size_t s, std::size_t length, std::size_t end,
                             std::uint8_t* o, const std::uint8_t* limit) {
    const std::uint8_t k = p[s];
    if (k < 8) {
        for (; length > kMaxRun; length -= kMaxRun) {
            o[0] = k;
            o[1] = static_cast<std::uint8_t>(kMaxRun - 1);
            o += 2;
        }
        o[0] = k;
        o[1] = static_cast<std::uint8_t>(length - 1);
        return o + 2;
    }
    while (length > 0) {
        const std::size_t chunk = std::min(length, kMaxRaw);
        o[0] = kRawMarker;
        o[1] = static_cast<std::uint8_t>(chunk - 1);
#if defined(__SSE2__)
        const std::size_t rounded = (chunk + 15) & ~std::size_t{15};
        if (s + rounded <= end && static_cast<std::size_t>(limit - o) >= 2 + rounded) {
            for (std::size_t i = 0; i < rounded; i += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 + i), Load16(p + s + i));
        } else {
            std::memcpy(o + 2, p + s, chunk);
        }
#else
        (void)end;
        (void)limit;
        std::memcpy(o + 2, p + s, chunk);
#endif
        o += 2 + chunk;
        s += chunk;
        length -= chunk;
    }
    return o;
}

// A segment of at most 16 pixels, the common case, without a branch on its kind where the row
// and the room go on 16 bytes: the code and the 16 bytes are written either way, and the end
// moves past the pixels only for a raw stretch (the bytes past the segment are written over by
// what follows). Longer segments and those near the ends go to Segment.
inline std::uint8_t* ShortSegment(const std::uint8_t* p, std::size_t s, std::size_t length, std::size_t end,
                                  std::uint8_t* o, const std::uint8_t* limit) {
    if (length > 16 || s + 16 > end || static_cast<std::size_t>(limit - o) < 18) return Segment(p, s, length, end, o, limit);
    const std::uint8_t k = p[s];
    const bool low = k < 8;
    o[0] = low ? k : kRawMarker;
    o[1] = static_cast<std::uint8_t>(length - 1);
    std::memcpy(o + 2, p + s, 16);
    return o + (low ? 2 : 2 + length);
}

std::size_t CodeRowWith(StartsFunction starts, const std::uint8_t* p, std::size_t n, std::uint8_t* out) {
    if (n == 0) return 0;
    std::uint8_t* o = out;
    const std::uint8_t* const limit = out + MaxType1RowBytes(n);
    std::uint64_t words[kBlockWords];
    std::size_t start = 0;  // where the segment under way began
    for (std::size_t from = 0; from < n; from += kBlock) {
        const std::size_t count = std::min(kBlock, n - from);
        starts(p, from, count, words);
        if (from == 0) words[0] &= ~std::uint64_t{1};
        const std::size_t used = (count + 63) / 64;
        for (std::size_t w = 0; w < used; ++w) {
            for (std::uint64_t m = words[w]; m != 0; m &= m - 1) {
                const std::size_t at = from + 64 * w + static_cast<std::size_t>(__builtin_ctzll(m));
                o = ShortSegment(p, start, at - start, n, o, limit);
                start = at;
            }
        }
    }
    o = Segment(p, start, n - start, n, o, limit);
    return static_cast<std::size_t>(o - out);
}

StartsFunction StartsFor(RowCoder coder) {
    switch (coder) {
    case RowCoder::Plain:
        return StartsPlain;
#if defined(__SSE2__)
    case RowCoder::Sse2:
        return StartsSse2;
#endif
#if defined(SPRITELOOM_ROW_AVX2)
    case RowCoder::Avx2:
        return HasAvx2() ? StartsAvx2 : nullptr;
#endif
    case RowCoder::Bytes:
    default:
        return nullptr;
    }
}

#if defined(SPRITELOOM_ROW_AVX2)
// Eight segments of one pixel each, the dithered shading of a figure, coded with one shuffle: a
// low index k as the run (k, 0), any other v as the raw stretch (255, 0, v). Entry `raw` of the
// table, for eight pixels of which pixel j is 8 or up where bit j of `raw` is set, picks the
// code's bytes from a register holding the eight pixels, 0 and 255 (bytes 8 and 9); 0x80 picks 0.
struct SinglesTable {
    std::uint8_t pick[256][32];
    std::uint8_t length[256];
};

constexpr SinglesTable MakeSinglesTable() {
    SinglesTable table{};
    for (int raw = 0; raw < 256; ++raw) {
        int at = 0;
        for (int j = 0; j < 8; ++j) {
            if ((raw >> j) & 1) {
                table.pick[raw][at++] = 9;
                table.pick[raw][at++] = 8;
            } else {
                table.pick[raw][at++] = static_cast<std::uint8_t>(j);
                table.pick[raw][at++] = 8;
                continue;
            }
            table.pick[raw][at++] = static_cast<std::uint8_t>(j);
        }
        table.length[raw] = static_cast<std::uint8_t>(at);
        for (; at < 32; ++at) table.pick[raw][at] = 0x80;
    }
    return table;
}

alignas(32) constexpr SinglesTable kSingles = MakeSinglesTable();

// Codes the eight one-pixel segments at p into o, writing 32 bytes (at most 24 of them code).
__attribute__((target("avx2"))) inline std::uint8_t* EightSingles(const std::uint8_t* p, std::uint8_t* o) {
    const __m128i pixels = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i from = _mm_insert_epi16(pixels, 0xFF00, 4);  // byte 8 is 0, byte 9 is 255
    const __m128i low = _mm_cmpeq_epi8(_mm_and_si128(pixels, _mm_set1_epi8(static_cast<char>(0xF8))), _mm_setzero_si128());
    const unsigned raw = ~static_cast<unsigned>(_mm_movemask_epi8(low)) & 0xFFu;
    const std::uint8_t* pick = kSingles.pick[raw];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(from, Load16(pick)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_shuffle_epi8(from, Load16(pick + 16)));
    return o + kSingles.length[raw];
}

// CodeRowWith with the AVX2 starts, and stretches of one-pixel segments eight at a time: where
// a segment starts at bit b of a mask word and bits b to b + 8 are all set, the eight pixels from
// there are each a segment of their own.
__attribute__((target("avx2"))) std::size_t CodeRowAvx2(const std::uint8_t* p, std::size_t n, std::uint8_t* out) {
    if (n == 0) return 0;
    std::uint8_t* o = out;
    const std::uint8_t* const limit = out + MaxType1RowBytes(n);
    std::uint64_t words[kBlockWords];
    std::size_t start = 0;  // where the segment under way began
    for (std::size_t from = 0; from < n; from += kBlock) {
        const std::size_t count = std::min(kBlock, n - from);
        StartsAvx2(p, from, count, words);
        if (from == 0) words[0] &= ~std::uint64_t{1};
        const std::size_t used = (count + 63) / 64;
        for (std::size_t w = 0; w < used; ++w) {
            const std::uint64_t word = words[w];
            // Bit b set where bits b to b + 8 of the word are.
            std::uint64_t eights = word & (word >> 1);
            eights &= eights >> 2;
            eights &= eights >> 4;
            eights &= word >> 8;
            const std::size_t base = from + 64 * w;
            if (eights == 0) {
                for (std::uint64_t m = word; m != 0; m &= m - 1) {
                    const std::size_t at = base + static_cast<std::size_t>(__builtin_ctzll(m));
                    o = ShortSegment(p, start, at - start, n, o, limit);
                    start = at;
                }
                continue;
            }
            for (std::uint64_t m = word; m != 0; m &= m - 1) {
                unsigned b = static_cast<unsigned>(__builtin_ctzll(m));
                o = ShortSegment(p, start, base + b - start, n, o, limit);
                start = base + b;
                if (((eights >> b) & 1) == 0) continue;
                // b + 8 is at most 63 here, and a start of the word.
                do {
                    if (limit - o < 32) break;
                    o = EightSingles(p + start, o);
                    start += 8;
                    b += 8;
                } while ((eights >> b) & 1);
                m &= ~std::uint64_t{0} << b;  // bit b, the segment under way, goes next
            }
        }
    }
    o = Segment(p, start, n - start, n, o, limit);
    return static_cast<std::size_t>(o - out);
}
#endif

#if defined(__SSE2__)
std::size_t CodeRowSse2(const std::uint8_t* p, std::size_t n, std::uint8_t* out) {
    return CodeRowWith(StartsSse2, p, n, out);
}
#else
std::size_t CodeRowPlain(const std::uint8_t* p, std::size_t n, std::uint8_t* out) {
    return CodeRowWith(StartsPlain, p, n, out);
}
#endif

using RowFunction = std::size_t (*)(const std::uint8_t* p, std::size_t n, std::uint8_t* out);

RowFunction BestRowCoder() {
#if defined(SPRITELOOM_ROW_AVX2)
    if (HasAvx2()) return CodeRowAvx2;
#endif
#if defined(__SSE2__)
    return CodeRowSse2;
#else
    return CodeRowPlain;
#endif
}

}  // namespace

std::size_t CodeType1RowByteByByte(std::span<const std::uint8_t> row, std::uint8_t* out) {
    const std::uint8_t* p = row.data();
    const std::size_t end = row.size();
    std::uint8_t* o = out;
    std::size_t x = 0;
    while (x < end) {
        const std::uint8_t k = p[x];
        if (k < 8) {
            std::size_t n = 0;
            while (x < end && p[x] == k) {
                ++x;
                ++n;
            }
            while (n > kMaxRun) {
                *o++ = k;
                *o++ = static_cast<std::uint8_t>(kMaxRun - 1);
                n -= kMaxRun;
            }
            *o++ = k;
            *o++ = static_cast<std::uint8_t>(n - 1);
        } else {
            std::size_t n = 0;
            while (x + n < end && p[x + n] >= 8) ++n;
            while (n > 0) {
                const std::size_t chunk = std::min(n, kMaxRaw);
                *o++ = kRawMarker;
                *o++ = static_cast<std::uint8_t>(chunk - 1);
                for (std::size_t i = 0; i < chunk; ++i) *o++ = p[x++];
                n -= chunk;
            }
        }
    }
    return static_cast<std::size_t>(o - out);
}

bool RowCoderAvailable(RowCoder coder) { return coder == RowCoder::Bytes || StartsFor(coder) != nullptr; }

std::size_t CodeType1RowWith(RowCoder coder, std::span<const std::uint8_t> row, std::uint8_t* out) {
    const StartsFunction starts = StartsFor(coder);
    if (starts == nullptr) return CodeType1RowByteByByte(row, out);
#if defined(SPRITELOOM_ROW_AVX2)
    if (coder == RowCoder::Avx2) return CodeRowAvx2(row.data(), row.size(), out);
#endif
    return CodeRowWith(starts, row.data(), row.size(), out);
}

std::size_t CodeType1Row(std::span<const std::uint8_t> row, std::uint8_t* out) {
    static const RowFunction code = BestRowCoder();
    return code(row.data(), row.size(), out);
}

}  // namespace spriteloom::encoders
