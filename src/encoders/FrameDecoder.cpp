#include "encoders/FrameDecoder.h"

#include <algorithm>
#include <string>

#include "imaging/BmpFile.h"
#include "model/ToolError.h"
#include "model/LittleEndian.h"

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

void DecodeType0(std::span<const std::uint8_t> data, imaging::IndexedImage& out) {
    if (data.size() < 1024)
        Fail("The type-0 frame holds " + to_string(data.size()) + " data bytes; it needs 1024");
    out = imaging::IndexedImage(32, 32);
    std::copy_n(data.begin(), 1024, out.pixels.begin());
}

// Type 1: one 32-bit offset per stored row, then per row segments of (k < 8, n - 1) for a run
// of n pixels of index k, or (255, n - 1, n bytes) for n raw pixels. A row covers exactly
// `width` pixels.
void DecodeType1(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                 imaging::IndexedImage& out) {
    const std::uint64_t tableSize = 4ull * height;
    if (tableSize > data.size())
        Fail("The type-1 offset table of " + to_string(height) + " rows (" + to_string(tableSize) +
             " bytes) does not fit in the frame's " + to_string(data.size()) + " data bytes");
    // Only now that the table fits: a damaged head of a few bytes must not cost a large picture.
    out = imaging::IndexedImage(static_cast<int>(width), static_cast<int>(height));
    const std::size_t end = data.size();
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::string where = "Row " + to_string(y + 1) + " of " + to_string(height);
        const std::uint32_t offset = model::GetLe32(data.data() + 4 * static_cast<std::size_t>(y));
        if (offset < tableSize || offset > end)
            Fail(where + ": its offset " + to_string(offset) + " lies outside the pixel data (bytes " +
                 to_string(tableSize) + " to " + to_string(end) + ")");
        std::uint8_t* row = out.pixels.data() + static_cast<std::size_t>(y) * width;
        std::size_t pos = offset;
        std::uint32_t x = 0;
        while (x < width) {
            if (pos + 2 > end)
                Fail(where + ": the segment at data byte " + to_string(pos) +
                     " runs past the end of the frame data (" + to_string(end) + " bytes)");
            const std::uint8_t code = data[pos];
            const std::uint32_t n = static_cast<std::uint32_t>(data[pos + 1]) + 1;
            if (code != 255 && code >= 8)
                Fail(where + ": the segment code " + to_string(code) + " at data byte " + to_string(pos) +
                     " is neither a run (0 to 7) nor a raw segment (255)");
            if (n > width - x)
                Fail(where + ": the segment at data byte " + to_string(pos) + " covers " + to_string(n) +
                     " pixels from column " + to_string(x) + ", past the row's width of " + to_string(width));
            if (code == 255) {
                if (pos + 2 + n > end)
                    Fail(where + ": the raw segment at data byte " + to_string(pos) +
                         " runs past the end of the frame data (" + to_string(end) + " bytes)");
                std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(pos + 2), n, row + x);
                pos += 2 + n;
            } else {
                std::fill_n(row + x, n, code);
                pos += 2;
            }
            x += n;
        }
    }
}

// Types 2 and 3: N = ceil(width / 32) x height blocks, a table of N + 1 16-bit offsets counted
// from the start of the table, and per block segments of one code byte (kind x 32 + n - 1):
// kinds 0 to 6 are runs of that index, kind 7 is followed by n raw bytes. A block covers
// exactly 32 pixels; those past the width are dropped.
void DecodeBlocks(std::span<const std::uint8_t> data, std::uint32_t type, std::uint32_t width, std::uint32_t height,
                  imaging::IndexedImage& out) {
    const std::uint64_t blocksPerRow = (std::uint64_t{width} + 31) / 32;
    const std::uint64_t blocks = blocksPerRow * height;
    // The offsets of the N blocks are all that decoding needs. The entry after them, which
    // points past the last block, is what this tool writes but other tools may leave out, so
    // it is neither required nor checked.
    const std::uint64_t tableSize = 2 * blocks;
    const std::string typeName = "type-" + to_string(type);
    if (tableSize > data.size())
        Fail("The " + typeName + " offset table of " + to_string(blocks) + " blocks (" + to_string(tableSize) +
             " bytes) does not fit in the frame's " + to_string(data.size()) + " data bytes");
    out = imaging::IndexedImage(static_cast<int>(width), static_cast<int>(height));
    const std::size_t end = data.size();
    for (std::uint64_t i = 0; i < blocks; ++i) {
        const std::uint32_t y = static_cast<std::uint32_t>(i / blocksPerRow);
        const std::uint32_t firstColumn = static_cast<std::uint32_t>(i % blocksPerRow) * 32;
        const std::string where = "Row " + to_string(y + 1) + " of " + to_string(height) + ", block " +
                                  to_string(i % blocksPerRow + 1);
        const std::uint32_t offset = model::GetLe16(data.data() + 2 * i);
        if (offset < tableSize || offset >= end)
            Fail(where + ": its offset " + to_string(offset) + " lies outside the pixel data (bytes " +
                 to_string(tableSize) + " to " + to_string(end) + ")");
        std::uint8_t* row = out.pixels.data() + static_cast<std::size_t>(y) * width;
        std::size_t pos = offset;
        std::uint32_t covered = 0;
        while (covered < 32) {
            if (pos >= end)
                Fail(where + ": the block at data byte " + to_string(offset) +
                     " runs past the end of the frame data (" + to_string(end) + " bytes)");
            const std::uint8_t code = data[pos++];
            const std::uint32_t kind = code >> 5;
            const std::uint32_t n = (code & 31u) + 1;
            if (covered + n > 32)
                Fail(where + ": the segment at data byte " + to_string(pos - 1) + " covers " + to_string(n) +
                     " pixels from pixel " + to_string(covered) + " of the block, past its 32 pixels");
            if (kind == 7 && pos + n > end)
                Fail(where + ": the raw segment at data byte " + to_string(pos - 1) +
                     " runs past the end of the frame data (" + to_string(end) + " bytes)");
            for (std::uint32_t k = 0; k < n; ++k) {
                const std::uint32_t x = firstColumn + covered + k;
                const std::uint8_t value = kind == 7 ? data[pos + k] : static_cast<std::uint8_t>(kind);
                if (x < width) row[x] = value;
            }
            if (kind == 7) pos += n;
            covered += n;
        }
    }
}

}  // namespace

DecodedFrame DecodeFrameRecord(std::span<const std::uint8_t> record) {
    if (record.size() < FrameRecordHeadSize)
        Fail("The frame record is " + to_string(record.size()) + " bytes long, shorter than its 32-byte head");
    DecodedFrame frame;
    frame.head = ReadHead(record.data());
    const FrameRecordHead& head = frame.head;
    const std::size_t available = record.size() - FrameRecordHeadSize;
    if (head.dataSize > available)
        Fail("The frame record's data of " + to_string(head.dataSize) + " bytes runs past its end (" +
             to_string(available) + " bytes follow the head)");
    if (head.encodingType > 3)
        Fail("The frame record has the unknown encoding type " + to_string(head.encodingType));
    const std::span<const std::uint8_t> data = record.subspan(FrameRecordHeadSize, head.dataSize);
    if (head.encodingType == 0) {
        DecodeType0(data, frame.stored);
        return frame;
    }
    CheckArea(head.width, head.height, "stored area");
    if (head.encodingType == 1)
        DecodeType1(data, head.width, head.height, frame.stored);
    else
        DecodeBlocks(data, head.encodingType, head.width, head.height, frame.stored);
    return frame;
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
