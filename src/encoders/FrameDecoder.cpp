#include "encoders/FrameDecoder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "imaging/BmpFile.h"
#include "model/FileIo.h"
#include "model/LittleEndian.h"
#include "model/ToolError.h"

namespace spriteloom::encoders {

namespace {

using std::to_string;

// The game's row and column counters are 16 bits wide.
constexpr std::uint32_t kMaxSide = 65535;

[[noreturn]] void Fail(const std::string& text) { throw ToolError(text); }

// A picture this large is no frame of the game; refusing it keeps a damaged head from asking
// for gigabytes.
void CheckArea(std::uint32_t width, std::uint32_t height, const char* what) {
    const std::uint64_t area = std::uint64_t{width} * height;
    if (width > kMaxSide || height > kMaxSide || area > imaging::MaxFramePixelBytes)
        Fail("The frame's " + std::string(what) + " of " + to_string(width) + " x " + to_string(height) +
             " pixels is larger than a frame can be");
}

// ---- Walking a record ---------------------------------------------------------------------
//
// The walks below check every offset and segment of a record and hand what each stored row
// holds to a sink, which makes pixels of it or only looks:
//   Start()              once the offset table is known to fit, before any row
//   Begin(y)             before the segments of stored row y
//   Run(x, n, value)     n pixels of `value` from column x of the row
//   Raw(x, bytes, n)     n pixels from `bytes`
//   Repeat(y, earlier)   row y holds the same data as row `earlier` (type 1, distinct walks)
// The sink only ever sees columns inside the stored width.

// Looks at nothing: the walk's checks are the point.
struct CheckSink {
    void Start() {}
    void Begin(std::uint32_t) {}
    void Run(std::uint32_t, std::uint32_t, std::uint8_t) {}
    void Raw(std::uint32_t, const std::uint8_t*, std::uint32_t) {}
    void Repeat(std::uint32_t, std::uint32_t) {}
    // Whether the segments a check-only walk stepped over held a type-1 run of 8 or more.
    void RunsOfAnyIndex(bool) {}
};

// Checks, and finds a type-1 run of an index of 8 or more.
struct RunsSink : CheckSink {
    bool found = false;
    void Run(std::uint32_t, std::uint32_t, std::uint8_t index) { found = found || index >= 8; }
    void RunsOfAnyIndex(bool any) { found = found || any; }
};

// These sinks take the check-only walks below, which find where each row ends with fewer
// steps and give the same results and the same refusals. Any other sink (one that looks at the
// segments, or PlainCheckSink) takes the plain walks.
template <class Sink>
constexpr bool kOnlyChecks = std::is_same_v<Sink, CheckSink> || std::is_same_v<Sink, RunsSink>;

// Checks as CheckSink does, the plain way.
struct PlainCheckSink : CheckSink {};

// The head and data of a record whose head has been checked.
struct Record {
    FrameRecordHead head;
    std::span<const std::uint8_t> data;
};

Record CheckHead(std::span<const std::uint8_t> record) {
    if (record.size() < FrameRecordHeadSize)
        Fail("The frame record is " + to_string(record.size()) + " bytes long, shorter than its 32-byte head");
    Record r;
    r.head = ReadHead(record.data());
    const std::size_t available = record.size() - FrameRecordHeadSize;
    if (r.head.dataSize > available)
        Fail("The frame record's data of " + to_string(r.head.dataSize) + " bytes runs past its end (" +
             to_string(available) + " bytes follow the head)");
    if (r.head.encodingType > 3)
        Fail("The frame record has the unknown encoding type " + to_string(r.head.encodingType));
    r.data = record.subspan(FrameRecordHeadSize, r.head.dataSize);
    CheckArea(r.head.width, r.head.height, "stored area");
    if (r.head.encodingType == 0) {
        const std::uint64_t needed = std::uint64_t{r.head.width} * r.head.height;
        if (r.data.size() < needed)
            Fail("The type-0 frame holds " + to_string(r.data.size()) + " data bytes; its stored area of " +
                 to_string(r.head.width) + " x " + to_string(r.head.height) + " needs " + to_string(needed));
    }
    return r;
}

std::string RowText(std::uint32_t y, std::uint32_t height) {
    return "Row " + to_string(y + 1) + " of " + to_string(height);
}

// Type 0: the stored rows one after the other, each `width` raw pixels (a tile 32 x 32 in 1024
// bytes, as this tool writes it).
template <class Sink>
void WalkType0(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height, Sink& sink) {
    sink.Start();
    for (std::uint32_t y = 0; y < height; ++y) {
        sink.Begin(y);
        if (width > 0) sink.Raw(0, data.data() + std::size_t{width} * y, width);
    }
}

// A row's offset that lies outside the data (`data` says where the data lies).
[[noreturn]] [[gnu::noinline]] void FailOffset(std::uint32_t y, std::uint32_t height, std::size_t offset,
                                               const std::string& data) {
    Fail(RowText(y, height) + ": its offset " + to_string(offset) + " lies outside the pixel data (" + data + ")");
}

// One type-1 row from data byte `pos`: segments of (255, n - 1, n raw bytes) or (k, n - 1), a
// run of n pixels of index k, until the row's `width` pixels are covered.
template <class Sink>
void WalkType1Row(std::span<const std::uint8_t> data, std::size_t pos, std::uint32_t width, std::uint32_t y,
                  std::uint32_t height, Sink& sink, std::uint32_t x = 0) {
    const std::size_t end = data.size();
    while (x < width) {
        if (pos + 2 > end)
            Fail(RowText(y, height) + ": the segment at data byte " + to_string(pos) +
                 " runs past the end of the frame data (" + to_string(end) + " bytes)");
        const std::uint8_t code = data[pos];
        const std::uint32_t n = static_cast<std::uint32_t>(data[pos + 1]) + 1;
        if (n > width - x)
            Fail(RowText(y, height) + ": the segment at data byte " + to_string(pos) + " covers " + to_string(n) +
                 " pixels from column " + to_string(x) + ", past the row's width of " + to_string(width));
        if (code == 255) {
            if (pos + 2 + n > end)
                Fail(RowText(y, height) + ": the raw segment at data byte " + to_string(pos) +
                     " runs past the end of the frame data (" + to_string(end) + " bytes)");
            sink.Raw(x, data.data() + pos + 2, n);
            pos += 2 + n;
        } else {
            sink.Run(x, n, code);
            pos += 2;
        }
        x += n;
    }
}

// One row of type 2 or 3 from data byte `pos`: segments of one code byte (kind x 32 + n - 1),
// kinds 0 to 6 a run of n pixels of that index, kind 7 followed by n raw bytes, until the row's
// `width` pixels are covered. A segment may cross the 32-pixel blocks the table counts. Returns
// the data byte after the row.
template <class Sink>
std::size_t WalkBlockRow(std::span<const std::uint8_t> data, std::size_t pos, std::uint32_t width, std::uint32_t y,
                         std::uint32_t height, Sink& sink, std::uint32_t x = 0) {
    const std::size_t end = data.size();
    while (x < width) {
        if (pos >= end)
            Fail(RowText(y, height) + ": the segment at data byte " + to_string(pos) +
                 " runs past the end of the frame data (" + to_string(end) + " bytes)");
        const std::uint8_t code = data[pos];
        const std::uint32_t kind = code >> 5;
        const std::uint32_t n = (code & 31u) + 1;
        if (n > width - x)
            Fail(RowText(y, height) + ": the segment at data byte " + to_string(pos) + " covers " + to_string(n) +
                 " pixels from column " + to_string(x) + ", past the row's width of " + to_string(width));
        if (kind == 7) {
            if (pos + 1 + n > end)
                Fail(RowText(y, height) + ": the raw segment at data byte " + to_string(pos) +
                     " runs past the end of the frame data (" + to_string(end) + " bytes)");
            sink.Raw(x, data.data() + pos + 1, n);
            pos += 1 + n;
        } else {
            sink.Run(x, n, static_cast<std::uint8_t>(kind));
            pos += 1;
        }
        x += n;
    }
    return pos;
}

// ---- Check-only walks of rows ---------------------------------------------------------------
//
// A check-only walk only needs where a row's segments end. While a whole segment (its code
// bytes and the most raw bytes it can have) lies inside the data, a segment needs no test but
// the row's end: it moves the column and the data byte, without a branch on its kind. A row
// that covers more than its width, or that comes near the end of the data, is walked again
// (or on, from where the fast steps stopped) the plain way, which refuses it with the plain
// walk's text. Rows that start from offsets of their own (type 1, type 3) are walked two at a
// time, so that the steps of one do not wait for the other's.

// Type 1: (code, n - 1) and, after a code of 255, n raw bytes; a whole segment is 258 bytes at most.
constexpr std::size_t kType1Segment = 2 + 256;
// Types 2 and 3: one code byte (kind x 32 + n - 1) and, for kind 7, n raw bytes; 33 bytes at most.
constexpr std::size_t kBlockSegment = 1 + 32;

// The data byte before which a whole segment of `segment` bytes may start: none when the data
// is shorter than one.
constexpr std::size_t FastEnd(std::size_t end, std::size_t segment) { return end >= segment ? end - segment + 1 : 0; }

// One type-1 segment at data byte `pos`, column x; `runs` notes a run of 8 to 254.
inline void StepType1(const std::uint8_t* d, std::size_t& pos, std::uint32_t& x, std::uint32_t& runs) {
    const std::uint32_t code = d[pos];
    const std::uint32_t n = static_cast<std::uint32_t>(d[pos + 1]) + 1;
    pos += 2 + (code == 255 ? n : 0);
    x += n;
    runs |= code - 8u < 255u - 8u;
}

// One segment of type 2 or 3.
inline void StepBlock(const std::uint8_t* d, std::size_t& pos, std::uint32_t& x) {
    const std::uint32_t code = d[pos];
    const std::uint32_t n = (code & 31u) + 1;
    pos += 1 + (code >= 7u * 32 ? n : 0);
    x += n;
}

// The rest of a type-1 row that did not end at its width in the fast steps (from data byte
// `start`, stopped at `pos`, column x): refused by the plain walk from its start when it
// covers too much, else walked on the plain way.
template <class Sink>
[[gnu::noinline]] void FinishType1Row(std::span<const std::uint8_t> data, std::size_t start, std::size_t pos,
                                      std::uint32_t x, std::uint32_t width, std::uint32_t y, std::uint32_t height,
                                      Sink& sink) {
    if (x > width) {
        PlainCheckSink plain;
        WalkType1Row(data, start, width, y, height, plain);  // refuses it
    }
    WalkType1Row(data, pos, width, y, height, sink, x);
}

// A type-1 row from data byte `pos`.
template <class Sink>
inline void CheckType1Row(std::span<const std::uint8_t> data, std::size_t pos, std::uint32_t width, std::uint32_t y,
                          std::uint32_t height, Sink& sink) {
    const std::size_t fastEnd = FastEnd(data.size(), kType1Segment);
    const std::size_t start = pos;
    std::uint32_t x = 0, runs = 0;
    while (x < width && pos < fastEnd) StepType1(data.data(), pos, x, runs);
    sink.RunsOfAnyIndex(runs != 0);
    if (x != width) FinishType1Row(data, start, pos, x, width, y, height, sink);
}

// Rows y and y + 1 of type 1, from data bytes `a` and `b`.
template <class Sink>
void CheckType1Rows(std::span<const std::uint8_t> data, std::size_t a, std::size_t b, std::uint32_t width,
                    std::uint32_t y, std::uint32_t height, Sink& sink) {
    const std::size_t fastEnd = FastEnd(data.size(), kType1Segment);
    std::size_t pa = a, pb = b;
    std::uint32_t xa = 0, xb = 0, runs = 0;
    while (xa < width && xb < width && pa < fastEnd && pb < fastEnd) {
        StepType1(data.data(), pa, xa, runs);
        StepType1(data.data(), pb, xb, runs);
    }
    while (xa < width && pa < fastEnd) StepType1(data.data(), pa, xa, runs);
    while (xb < width && pb < fastEnd) StepType1(data.data(), pb, xb, runs);
    sink.RunsOfAnyIndex(runs != 0);
    if (xa != width) FinishType1Row(data, a, pa, xa, width, y, height, sink);
    if (xb != width) FinishType1Row(data, b, pb, xb, width, y + 1, height, sink);
}

// The rest of a row of type 2 or 3, as FinishType1Row; returns the data byte after the row.
[[gnu::noinline]] std::size_t FinishBlockRow(std::span<const std::uint8_t> data, std::size_t start, std::size_t pos,
                                             std::uint32_t x, std::uint32_t width, std::uint32_t y,
                                             std::uint32_t height) {
    PlainCheckSink plain;
    if (x > width) return WalkBlockRow(data, start, width, y, height, plain);  // refuses it
    return WalkBlockRow(data, pos, width, y, height, plain, x);
}

// A row of type 2 or 3 from data byte `pos`; returns the data byte after it.
inline std::size_t CheckBlockRow(std::span<const std::uint8_t> data, std::size_t pos, std::uint32_t width,
                                 std::uint32_t y, std::uint32_t height) {
    const std::size_t fastEnd = FastEnd(data.size(), kBlockSegment);
    const std::size_t start = pos;
    std::uint32_t x = 0;
    while (x < width && pos < fastEnd) StepBlock(data.data(), pos, x);
    return x == width ? pos : FinishBlockRow(data, start, pos, x, width, y, height);
}

// Rows y and y + 1 of type 3, from data bytes `a` and `b`.
void CheckBlockRows(std::span<const std::uint8_t> data, std::size_t a, std::size_t b, std::uint32_t width,
                    std::uint32_t y, std::uint32_t height) {
    const std::size_t fastEnd = FastEnd(data.size(), kBlockSegment);
    std::size_t pa = a, pb = b;
    std::uint32_t xa = 0, xb = 0;
    while (xa < width && xb < width && pa < fastEnd && pb < fastEnd) {
        StepBlock(data.data(), pa, xa);
        StepBlock(data.data(), pb, xb);
    }
    while (xa < width && pa < fastEnd) StepBlock(data.data(), pa, xa);
    while (xb < width && pb < fastEnd) StepBlock(data.data(), pb, xb);
    if (xa != width) FinishBlockRow(data, a, pa, xa, width, y, height);
    if (xb != width) FinishBlockRow(data, b, pb, xb, width, y + 1, height);
}

// Type 1: one 32-bit offset per stored row, counted from the start of the table, then the rows.
// With `distinct`, a row whose offset an earlier row has is not walked again (Repeat). While the
// offsets only rise (as this tool writes them) no row can repeat one before it, so the rows are
// looked up by offset only from the first that does not rise.
template <class Sink>
void WalkType1(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height, Sink& sink,
               bool distinct) {
    const std::uint64_t tableSize = 4ull * height;
    if (tableSize > data.size())
        Fail("The type-1 offset table of " + to_string(height) + " rows (" + to_string(tableSize) +
             " bytes) does not fit in the frame's " + to_string(data.size()) + " data bytes");
    // Only now that the table fits: a damaged head of a few bytes must not cost a large picture.
    sink.Start();
    const std::size_t end = data.size();
    const auto offsetOf = [&](std::uint32_t y) { return model::GetLe32(data.data() + 4 * static_cast<std::size_t>(y)); };
    const auto checkOffset = [&](std::uint32_t y, std::uint32_t offset) {
        if (offset < tableSize || offset > end) [[unlikely]]
            FailOffset(y, height, offset, "bytes " + to_string(tableSize) + " to " + to_string(end));
    };
    std::uint32_t y = 0;
    if constexpr (kOnlyChecks<Sink>) {
        // The rows while their offsets rise, two at a time where the second's offset is sound
        // and rises too (so that nothing is refused out of turn); the plain loop goes on from
        // the first row that does not rise.
        while (distinct && y < height) {
            const std::uint32_t offset = offsetOf(y);
            checkOffset(y, offset);
            if (y > 0 && offset <= offsetOf(y - 1)) break;
            if (y + 1 < height) {
                const std::uint32_t next = offsetOf(y + 1);
                if (next >= tableSize && next <= end && next > offset) {
                    CheckType1Rows(data, offset, next, width, y, height, sink);
                    y += 2;
                    continue;
                }
            }
            CheckType1Row(data, offset, width, y, height, sink);
            ++y;
        }
    }
    std::unordered_map<std::uint32_t, std::uint32_t> firstRowAt;  // offset -> the first row there
    bool rising = true;  // every offset so far above the one before it; firstRowAt not kept yet
    for (; y < height; ++y) {
        const std::uint32_t offset = offsetOf(y);
        checkOffset(y, offset);
        if (distinct && rising) {
            if (y == 0 || offset > offsetOf(y - 1)) {
                sink.Begin(y);
                WalkType1Row(data, offset, width, y, height, sink);
                continue;
            }
            // The first offset that does not rise: the rows before it from here on by offset.
            rising = false;
            for (std::uint32_t k = 0; k < y; ++k)
                firstRowAt.emplace(offsetOf(k), k);
        }
        if (distinct) {
            const auto [at, fresh] = firstRowAt.emplace(offset, y);
            if (!fresh) {
                sink.Repeat(y, at->second);
                continue;
            }
        }
        sink.Begin(y);
        WalkType1Row(data, offset, width, y, height, sink);
    }
}

// Types 2 and 3 as the game's engine reads them. The data begins with a table of 16-bit
// offsets counted from the start of the table, one per 32-pixel block (this tool writes one
// more after the last block). Type 2: the rows follow one another from the first entry's
// offset, the other entries unread. Type 3: row y starts at the offset of its first block,
// entry y x floor(width / 32), and the rest of the row follows it (so a record narrower than 32
// pixels draws every row from the first entry).
template <class Sink>
void WalkBlocks(std::span<const std::uint8_t> data, std::uint32_t type, std::uint32_t width, std::uint32_t height,
                Sink& sink) {
    if (width == 0 || height == 0) {
        // Rows of no pixels read no data, not even the table.
        sink.Start();
        for (std::uint32_t y = 0; y < height; ++y) sink.Begin(y);
        return;
    }
    const std::size_t end = data.size();
    const std::uint64_t lastEntry = type == 2 ? 0 : std::uint64_t{height - 1} * (width / 32);
    if (2 * lastEntry + 2 > end)
        Fail("The type-" + to_string(type) + " offset table needs " + to_string(2 * lastEntry + 2) +
             " bytes for the rows' offsets; the frame has " + to_string(end) + " data bytes");
    sink.Start();
    const auto rowOffset = [&](std::uint32_t y) -> std::size_t {
        const std::size_t entry = type == 2 ? 0 : static_cast<std::size_t>(y) * (width / 32);
        return model::GetLe16(data.data() + 2 * entry);
    };
    const auto checkOffset = [&](std::uint32_t y, std::size_t pos) {
        if (pos >= end) [[unlikely]]
            FailOffset(y, height, pos, to_string(end) + " bytes");
    };
    if constexpr (kOnlyChecks<Sink>) {
        if (type == 3) {
            // Two rows at a time where the second's offset is sound (so that nothing is refused
            // out of turn).
            for (std::uint32_t y = 0; y < height;) {
                const std::size_t pos = rowOffset(y);
                checkOffset(y, pos);
                if (y + 1 < height) {
                    const std::size_t next = rowOffset(y + 1);
                    if (next < end) {
                        CheckBlockRows(data, pos, next, width, y, height);
                        y += 2;
                        continue;
                    }
                }
                CheckBlockRow(data, pos, width, y, height);
                ++y;
            }
        } else {
            std::size_t pos = rowOffset(0);
            checkOffset(0, pos);
            for (std::uint32_t y = 0; y < height; ++y) pos = CheckBlockRow(data, pos, width, y, height);
        }
        return;
    }
    std::size_t pos = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (type == 3 || y == 0) {
            pos = rowOffset(y);
            checkOffset(y, pos);
        }
        sink.Begin(y);
        pos = WalkBlockRow(data, pos, width, y, height, sink);
    }
}

// Walks the whole record; `distinct` as for WalkType1.
template <class Sink>
void Walk(const Record& r, Sink& sink, bool distinct) {
    if (r.head.encodingType == 0)
        WalkType0(r.data, r.head.width, r.head.height, sink);
    else if (r.head.encodingType == 1)
        WalkType1(r.data, r.head.width, r.head.height, sink, distinct);
    else
        WalkBlocks(r.data, r.head.encodingType, r.head.width, r.head.height, sink);
}

// ---- Sinks --------------------------------------------------------------------------------

// A picture of width x height pixels of index 0. A large one is asked for on huge pages where
// the system has them, before it is filled, so that filling it takes a few page faults rather
// than one for every 4 KiB.
imaging::IndexedImage NewPicture(std::uint32_t width, std::uint32_t height) {
    constexpr std::size_t kLarge = std::size_t{4} << 20;
    imaging::IndexedImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    const std::size_t bytes = std::size_t{width} * height;
    if (bytes >= kLarge) {
        image.pixels.reserve(bytes);
        file_io::AdviseHugePages(image.pixels.data(), bytes);
    }
    image.pixels.resize(bytes);
    return image;
}

// Makes the stored area.
struct StoredSink {
    StoredSink(std::uint32_t w, std::uint32_t h) : width(w), height(h) {}
    void Start() { image = NewPicture(width, height); }
    void Begin(std::uint32_t y) { row = image.pixels.data() + static_cast<std::size_t>(y) * width; }
    // Every pixel is written once, onto index 0: a run of 0 is there already.
    void Run(std::uint32_t x, std::uint32_t n, std::uint8_t value) {
        if (value != 0) std::memset(row + x, value, n);
    }
    void Raw(std::uint32_t x, const std::uint8_t* bytes, std::uint32_t n) { std::memcpy(row + x, bytes, n); }
    void Repeat(std::uint32_t y, std::uint32_t earlier) {
        if (width == 0) return;  // no pixels at all
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * width,
                    image.pixels.data() + static_cast<std::size_t>(earlier) * width, width);
    }

    std::uint32_t width, height;
    imaging::IndexedImage image;
    std::uint8_t* row = nullptr;
};

// Makes the canvas, with the stored area (storedWidth x storedHeight) at (left, top), clipped
// to it. The canvas starts as index 0, and each canvas pixel is written at most once (the walk
// onto a canvas is not distinct), so runs of 0 write nothing. A stored area that lies wholly on
// the canvas (as this tool's records do) is written without clipping.
struct CanvasSink {
    CanvasSink(std::uint32_t w, std::uint32_t h, std::int32_t l, std::int32_t t, std::uint32_t storedWidth,
               std::uint32_t storedHeight)
        : width(w),
          height(h),
          left(l),
          top(t),
          inside(l >= 0 && t >= 0 && std::int64_t{l} + storedWidth <= w && std::int64_t{t} + storedHeight <= h) {}
    void Start() { image = NewPicture(width, height); }
    void Begin(std::uint32_t y) {
        const std::int64_t canvasRow = std::int64_t{top} + y;
        row = canvasRow >= 0 && canvasRow < std::int64_t{height}
                  ? image.pixels.data() + static_cast<std::size_t>(canvasRow) * width
                  : nullptr;
        if (inside) row += left;  // the stored row's column 0
    }
    // The part of columns [x, x + n) of the stored row that lands on the canvas, as canvas
    // columns [from, to) and the number of stored pixels skipped before `from`.
    bool Clip(std::uint32_t x, std::uint32_t n, std::int64_t& from, std::int64_t& to) const {
        if (!row) return false;
        from = std::max<std::int64_t>(0, std::int64_t{left} + x);
        to = std::min<std::int64_t>(width, std::int64_t{left} + x + n);
        return from < to;
    }
    void Run(std::uint32_t x, std::uint32_t n, std::uint8_t value) {
        if (value == 0) return;
        if (inside) {
            std::memset(row + x, value, n);
            return;
        }
        std::int64_t from, to;
        if (Clip(x, n, from, to)) std::memset(row + from, value, static_cast<std::size_t>(to - from));
    }
    void Raw(std::uint32_t x, const std::uint8_t* bytes, std::uint32_t n) {
        if (inside) {
            std::memcpy(row + x, bytes, n);
            return;
        }
        std::int64_t from, to;
        if (Clip(x, n, from, to))
            std::memcpy(row + from, bytes + (from - (std::int64_t{left} + x)), static_cast<std::size_t>(to - from));
    }
    void Repeat(std::uint32_t, std::uint32_t) {}  // walks onto a canvas are not distinct

    std::uint32_t width, height;
    std::int32_t left, top;
    bool inside;
    imaging::IndexedImage image;
    std::uint8_t* row = nullptr;
};

// Finds where the pixels other than 0 lie, row by row: one past the last column that holds
// one (0 for none). The segments of a row come left to right, so the last that holds one
// gives it.
struct PixelsSink {
    explicit PixelsSink(std::uint32_t h) : rightOf(h) {}
    void Start() {}
    void Begin(std::uint32_t y) { right = &rightOf[y]; }
    void Run(std::uint32_t x, std::uint32_t n, std::uint8_t value) {
        if (value != 0) *right = x + n;
    }
    void Raw(std::uint32_t x, const std::uint8_t* bytes, std::uint32_t n) {
        for (std::uint32_t k = n; k > 0; --k)
            if (bytes[k - 1] != 0) {
                *right = x + k;
                return;
            }
    }
    void Repeat(std::uint32_t y, std::uint32_t earlier) { rightOf[y] = rightOf[earlier]; }

    std::vector<std::uint32_t> rightOf;
    std::uint32_t* right = nullptr;
};

}  // namespace

DecodedFrame DecodeFrameRecord(std::span<const std::uint8_t> record) {
    const Record r = CheckHead(record);
    StoredSink sink(r.head.width, r.head.height);
    Walk(r, sink, true);
    return {r.head, std::move(sink.image)};
}

FrameRecordHead CheckFrameRecord(std::span<const std::uint8_t> record) {
    const Record r = CheckHead(record);
    CheckSink sink;
    Walk(r, sink, true);
    return r.head;
}

FrameRecordHead CheckFrameRecordPlainly(std::span<const std::uint8_t> record) {
    const Record r = CheckHead(record);
    PlainCheckSink sink;
    Walk(r, sink, true);
    return r.head;
}

StoredPixels FindStoredPixels(std::span<const std::uint8_t> record) {
    const Record r = CheckHead(record);
    PixelsSink sink(r.head.height);
    Walk(r, sink, true);
    StoredPixels out;
    for (std::size_t y = 0; y < sink.rightOf.size(); ++y) {
        const std::uint32_t right = sink.rightOf[y];
        out.any = out.any || right != 0;
        out.right = std::max(out.right, right);
        if (right != 0) out.bottom = static_cast<std::uint32_t>(y + 1);
    }
    out.inLastRow = !sink.rightOf.empty() && sink.rightOf.back() != 0;
    return out;
}

bool HasRunsOfAnyIndex(std::span<const std::uint8_t> record) {
    const Record r = CheckHead(record);
    RunsSink sink;
    Walk(r, sink, true);
    return r.head.encodingType == 1 && sink.found;
}

imaging::IndexedImage DecodeOntoCanvas(std::span<const std::uint8_t> record, std::uint32_t width,
                                       std::uint32_t height) {
    const Record r = CheckHead(record);
    CheckArea(width, height, "canvas");
    CanvasSink sink(width, height, r.head.leftMargin, r.head.topMargin, r.head.width, r.head.height);
    Walk(r, sink, false);
    return std::move(sink.image);
}

imaging::IndexedImage CanvasOf(const DecodedFrame& frame) {
    const FrameRecordHead& head = frame.head;
    CheckArea(head.fullWidth, head.fullHeight, "canvas");
    imaging::IndexedImage canvas(static_cast<int>(head.fullWidth), static_cast<int>(head.fullHeight));
    canvas.palette = frame.stored.palette;
    const std::int64_t left = head.leftMargin;
    const std::int64_t top = head.topMargin;
    const std::int64_t x0 = std::max<std::int64_t>(0, left);
    const std::int64_t x1 = std::min<std::int64_t>(canvas.width, left + frame.stored.width);
    const std::int64_t y0 = std::max<std::int64_t>(0, top);
    const std::int64_t y1 = std::min<std::int64_t>(canvas.height, top + frame.stored.height);
    if (x0 >= x1) return canvas;
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::uint8_t* from = frame.stored.pixels.data() +
                                   static_cast<std::size_t>(y - top) * frame.stored.width + (x0 - left);
        std::copy_n(from, x1 - x0, canvas.pixels.data() + static_cast<std::size_t>(y) * canvas.width + x0);
    }
    return canvas;
}

}  // namespace spriteloom::encoders
