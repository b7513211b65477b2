#include "encoders/FrameDecoder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "imaging/BmpFile.h"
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
    if (r.head.encodingType == 0) {
        if (r.data.size() < 1024)
            Fail("The type-0 frame holds " + to_string(r.data.size()) + " data bytes; it needs 1024");
    } else {
        CheckArea(r.head.width, r.head.height, "stored area");
    }
    return r;
}

// The stored area's size: type 0 stores 32 x 32 pixels whatever its head says.
std::uint32_t StoredWidth(const FrameRecordHead& head) { return head.encodingType == 0 ? 32 : head.width; }
std::uint32_t StoredHeight(const FrameRecordHead& head) { return head.encodingType == 0 ? 32 : head.height; }

std::string RowText(std::uint32_t y, std::uint32_t height) {
    return "Row " + to_string(y + 1) + " of " + to_string(height);
}

// Type 0: the 1024 data bytes are 32 rows of 32 raw pixels.
template <class Sink>
void WalkType0(std::span<const std::uint8_t> data, Sink& sink) {
    sink.Start();
    for (std::uint32_t y = 0; y < 32; ++y) {
        sink.Begin(y);
        sink.Raw(0, data.data() + 32 * y, 32);
    }
}

// One type-1 row from data byte `pos`: segments of (255, n - 1, n raw bytes) or (k, n - 1), a
// run of n pixels of index k, until the row's `width` pixels are covered.
template <class Sink>
void WalkType1Row(std::span<const std::uint8_t> data, std::size_t pos, std::uint32_t width, std::uint32_t y,
                  std::uint32_t height, Sink& sink) {
    const std::size_t end = data.size();
    std::uint32_t x = 0;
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

// Type 1: one 32-bit offset per stored row, counted from the start of the table, then the rows.
// With `distinct`, a row whose offset an earlier row has is not walked again (Repeat).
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
    std::unordered_map<std::uint32_t, std::uint32_t> firstRowAt;  // offset -> the first row there
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t offset = model::GetLe32(data.data() + 4 * static_cast<std::size_t>(y));
        if (offset < tableSize || offset > end)
            Fail(RowText(y, height) + ": its offset " + to_string(offset) + " lies outside the pixel data (bytes " +
                 to_string(tableSize) + " to " + to_string(end) + ")");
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

// Types 2 and 3: N = ceil(width / 32) x height blocks, a table of 16-bit offsets counted from the
// start of the table, and per block segments of one code byte (kind x 32 + n - 1): kinds 0 to 6
// are runs of that index, kind 7 is followed by n raw bytes. A block covers exactly 32 pixels;
// those past the width are dropped.
template <class Sink>
void WalkBlocks(std::span<const std::uint8_t> data, std::uint32_t type, std::uint32_t width, std::uint32_t height,
                Sink& sink) {
    const std::uint64_t blocksPerRow = (std::uint64_t{width} + 31) / 32;
    const std::uint64_t blocks = blocksPerRow * height;
    // The offsets of the N blocks are all that decoding needs. The entry after them, which
    // points past the last block, is what this tool writes but other tools may leave out, so
    // it is neither required nor checked.
    const std::uint64_t tableSize = 2 * blocks;
    if (tableSize > data.size())
        Fail("The type-" + to_string(type) + " offset table of " + to_string(blocks) + " blocks (" +
             to_string(tableSize) + " bytes) does not fit in the frame's " + to_string(data.size()) + " data bytes");
    sink.Start();
    const std::size_t end = data.size();
    for (std::uint64_t i = 0; i < blocks; ++i) {
        const std::uint32_t y = static_cast<std::uint32_t>(i / blocksPerRow);
        const std::uint32_t firstColumn = static_cast<std::uint32_t>(i % blocksPerRow) * 32;
        auto where = [&] { return RowText(y, height) + ", block " + to_string(i % blocksPerRow + 1); };
        const std::uint32_t offset = model::GetLe16(data.data() + 2 * i);
        if (offset < tableSize || offset >= end)
            Fail(where() + ": its offset " + to_string(offset) + " lies outside the pixel data (bytes " +
                 to_string(tableSize) + " to " + to_string(end) + ")");
        if (firstColumn == 0) sink.Begin(y);
        std::size_t pos = offset;
        std::uint32_t covered = 0;
        while (covered < 32) {
            if (pos >= end)
                Fail(where() + ": the block at data byte " + to_string(offset) +
                     " runs past the end of the frame data (" + to_string(end) + " bytes)");
            const std::uint8_t code = data[pos++];
            const std::uint32_t kind = code >> 5;
            const std::uint32_t n = (code & 31u) + 1;
            if (covered + n > 32)
                Fail(where() + ": the segment at data byte " + to_string(pos - 1) + " covers " + to_string(n) +
                     " pixels from pixel " + to_string(covered) + " of the block, past its 32 pixels");
            if (kind == 7 && pos + n > end)
                Fail(where() + ": the raw segment at data byte " + to_string(pos - 1) +
                     " runs past the end of the frame data (" + to_string(end) + " bytes)");
            const std::uint32_t x = firstColumn + covered;
            const std::uint32_t kept = x >= width ? 0 : std::min(n, width - x);
            if (kept > 0) {
                if (kind == 7)
                    sink.Raw(x, data.data() + pos, kept);
                else
                    sink.Run(x, kept, static_cast<std::uint8_t>(kind));
            }
            if (kind == 7) pos += n;
            covered += n;
        }
    }
}

// Walks the whole record; `distinct` as for WalkType1.
template <class Sink>
void Walk(const Record& r, Sink& sink, bool distinct) {
    if (r.head.encodingType == 0)
        WalkType0(r.data, sink);
    else if (r.head.encodingType == 1)
        WalkType1(r.data, r.head.width, r.head.height, sink, distinct);
    else
        WalkBlocks(r.data, r.head.encodingType, r.head.width, r.head.height, sink);
}

// ---- Sinks --------------------------------------------------------------------------------

// Looks at nothing: the walk's checks are the point.
struct CheckSink {
    void Start() {}
    void Begin(std::uint32_t) {}
    void Run(std::uint32_t, std::uint32_t, std::uint8_t) {}
    void Raw(std::uint32_t, const std::uint8_t*, std::uint32_t) {}
    void Repeat(std::uint32_t, std::uint32_t) {}
};

// Makes the stored area.
struct StoredSink {
    StoredSink(std::uint32_t w, std::uint32_t h) : width(w), height(h) {}
    void Start() { image = imaging::IndexedImage(static_cast<int>(width), static_cast<int>(height)); }
    void Begin(std::uint32_t y) { row = image.pixels.data() + static_cast<std::size_t>(y) * width; }
    void Run(std::uint32_t x, std::uint32_t n, std::uint8_t value) { std::memset(row + x, value, n); }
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

// Makes the canvas, with the stored area at (left, top), clipped to it.
struct CanvasSink {
    CanvasSink(std::uint32_t w, std::uint32_t h, std::int32_t l, std::int32_t t) : width(w), height(h), left(l), top(t) {}
    void Start() { image = imaging::IndexedImage(static_cast<int>(width), static_cast<int>(height)); }
    void Begin(std::uint32_t y) {
        const std::int64_t canvasRow = std::int64_t{top} + y;
        row = canvasRow >= 0 && canvasRow < std::int64_t{height}
                  ? image.pixels.data() + static_cast<std::size_t>(canvasRow) * width
                  : nullptr;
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
        std::int64_t from, to;
        if (Clip(x, n, from, to)) std::memset(row + from, value, static_cast<std::size_t>(to - from));
    }
    void Raw(std::uint32_t x, const std::uint8_t* bytes, std::uint32_t n) {
        std::int64_t from, to;
        if (Clip(x, n, from, to))
            std::memcpy(row + from, bytes + (from - (std::int64_t{left} + x)), static_cast<std::size_t>(to - from));
    }
    void Repeat(std::uint32_t, std::uint32_t) {}  // walks onto a canvas are not distinct

    std::uint32_t width, height;
    std::int32_t left, top;
    imaging::IndexedImage image;
    std::uint8_t* row = nullptr;
};

// Finds where the pixels other than 0 lie, row by row.
struct PixelsSink {
    struct Row {
        bool any = false;
        std::uint32_t right = 0;
    };
    explicit PixelsSink(std::uint32_t h) : rows(h) {}
    void Start() {}
    void Begin(std::uint32_t y) { row = &rows[y]; }
    void Mark(std::uint32_t right) {
        row->any = true;
        row->right = std::max(row->right, right);
    }
    void Run(std::uint32_t x, std::uint32_t n, std::uint8_t value) {
        if (value != 0) Mark(x + n);
    }
    void Raw(std::uint32_t x, const std::uint8_t* bytes, std::uint32_t n) {
        for (std::uint32_t k = n; k > 0; --k)
            if (bytes[k - 1] != 0) {
                Mark(x + k);
                return;
            }
    }
    void Repeat(std::uint32_t y, std::uint32_t earlier) { rows[y] = rows[earlier]; }

    std::vector<Row> rows;
    Row* row = nullptr;
};

}  // namespace

DecodedFrame DecodeFrameRecord(std::span<const std::uint8_t> record) {
    const Record r = CheckHead(record);
    StoredSink sink(StoredWidth(r.head), StoredHeight(r.head));
    Walk(r, sink, true);
    return {r.head, std::move(sink.image)};
}

FrameRecordHead CheckFrameRecord(std::span<const std::uint8_t> record) {
    const Record r = CheckHead(record);
    CheckSink sink;
    Walk(r, sink, true);
    return r.head;
}

StoredPixels FindStoredPixels(std::span<const std::uint8_t> record) {
    const Record r = CheckHead(record);
    PixelsSink sink(StoredHeight(r.head));
    Walk(r, sink, true);
    StoredPixels out;
    for (const PixelsSink::Row& row : sink.rows) {
        out.any = out.any || row.any;
        out.right = std::max(out.right, row.right);
    }
    out.inLastRow = !sink.rows.empty() && sink.rows.back().any;
    return out;
}

imaging::IndexedImage DecodeOntoCanvas(std::span<const std::uint8_t> record, std::uint32_t width,
                                       std::uint32_t height) {
    const Record r = CheckHead(record);
    CheckArea(width, height, "canvas");
    CanvasSink sink(width, height, r.head.leftMargin, r.head.topMargin);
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
