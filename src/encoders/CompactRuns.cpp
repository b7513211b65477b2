#include "encoders/CompactRuns.h"

#include <vector>

#include "encoders/ConverFileBMPtoPCX1.h"

namespace spriteloom::encoders {

namespace {

constexpr std::uint8_t kRawMarker = 255;
constexpr std::size_t kMaxSegment = 255;

// A stretch of pixels of one index, and how it is coded.
struct Stretch {
    std::uint8_t index;
    bool run = false;       // coded as runs; else part of a raw segment
    bool rawStart = false;  // a raw segment starts here
    std::size_t length;
};

std::size_t Segments(std::size_t pixels) { return (pixels + kMaxSegment - 1) / kMaxSegment; }

// Chooses the coding of each stretch: the fewest bytes, raw segments counted with one head each.
// closed: the bytes up to the stretch with every segment closed after it; open: with the
// stretch in a raw segment that the next stretch may go on with.
std::size_t Choose(std::vector<Stretch>& stretches, std::vector<std::uint8_t>& choices) {
    constexpr std::size_t kNever = ~std::size_t{0} / 4;
    std::size_t closed = 0, open = kNever;
    choices.assign(stretches.size(), 0);
    for (std::size_t j = 0; j < stretches.size(); ++j) {
        const Stretch& s = stretches[j];
        const bool goOn = open <= closed + 2;
        const std::size_t nextOpen = s.length + (goOn ? open : closed + 2);
        const std::size_t asRuns = s.index == kRawMarker ? kNever : closed + 2 * Segments(s.length);
        const bool runs = asRuns < nextOpen;
        choices[j] = static_cast<std::uint8_t>((goOn ? 1 : 0) | (runs ? 2 : 0));
        closed = runs ? asRuns : nextOpen;
        open = nextOpen;
    }
    // Back from the end, closed: a stretch closed by runs goes back closed; one in a raw
    // segment goes back open while its segment goes on.
    bool inRaw = false;
    for (std::size_t j = stretches.size(); j-- > 0;) {
        Stretch& s = stretches[j];
        if (!inRaw && (choices[j] & 2)) {
            s.run = true;
            continue;
        }
        s.run = false;
        inRaw = (choices[j] & 1) != 0;
        s.rawStart = !inRaw;
    }
    return closed;
}

std::size_t Write(const std::vector<Stretch>& stretches, const std::uint8_t* row, std::uint8_t* out) {
    std::uint8_t* at = out;
    std::size_t x = 0;
    for (std::size_t j = 0; j < stretches.size();) {
        const Stretch& s = stretches[j];
        if (s.run) {
            for (std::size_t left = s.length; left > 0;) {
                const std::size_t n = left < kMaxSegment ? left : kMaxSegment;
                *at++ = s.index;
                *at++ = static_cast<std::uint8_t>(n - 1);
                left -= n;
            }
            x += s.length;
            ++j;
            continue;
        }
        std::size_t pixels = 0;
        do pixels += stretches[j++].length;
        while (j < stretches.size() && !stretches[j].run && !stretches[j].rawStart);
        for (std::size_t left = pixels; left > 0;) {
            const std::size_t n = left < kMaxSegment ? left : kMaxSegment;
            *at++ = kRawMarker;
            *at++ = static_cast<std::uint8_t>(n - 1);
            for (std::size_t k = 0; k < n; ++k) *at++ = row[x + k];
            x += n;
            left -= n;
        }
    }
    return static_cast<std::size_t>(at - out);
}

// What the chosen coding takes, each raw segment cut every 255 pixels.
std::size_t Bytes(const std::vector<Stretch>& stretches) {
    std::size_t bytes = 0;
    for (std::size_t j = 0; j < stretches.size();) {
        if (stretches[j].run) {
            bytes += 2 * Segments(stretches[j++].length);
            continue;
        }
        std::size_t pixels = 0;
        do pixels += stretches[j++].length;
        while (j < stretches.size() && !stretches[j].run && !stretches[j].rawStart);
        bytes += pixels + 2 * Segments(pixels);
    }
    return bytes;
}

}  // namespace

std::size_t CodeType1RowCompact(std::span<const std::uint8_t> row, std::uint8_t* out) {
    const std::size_t tool = CodeType1Row(row, out);
    thread_local std::vector<Stretch> stretches;
    thread_local std::vector<std::uint8_t> choices;
    stretches.clear();
    for (std::size_t x = 0; x < row.size();) {
        std::size_t end = x + 1;
        while (end < row.size() && row[end] == row[x]) ++end;
        stretches.push_back({row[x], false, false, end - x});
        x = end;
    }
    Choose(stretches, choices);
    if (Bytes(stretches) >= tool) return tool;
    return Write(stretches, row.data(), out);
}

}  // namespace spriteloom::encoders
