/*
 * Reads and writes 8-bit uncompressed BMP pictures. The readers all pass the head through
 * ParseBmpHead first, so sizes are checked before they are used to allocate or copy. ReadBmpFrame
 * loads a file in two steps, the head to learn how many bytes matter and then those bytes, which
 * DecodeBmp parses again from the start. Pictures in memory have their top row first and no
 * padding; decoding drops the padding and turns bottom-up files over, and encoding does the
 * reverse.
 */
#include "imaging/BmpFile.h"

#include <algorithm>
#include <cstring>

#include "imaging/FrameBytes.h"
#include "model/FileIo.h"
#include "model/ToolError.h"
#include "model/LittleEndian.h"

namespace spriteloom::imaging {

namespace {

// The parser's offsets count from the start of the file, so an information header field lies at 14
// plus its place in that header: the width at 14 + 4 = 18.
constexpr std::size_t kFileHeaderSize = 14;

using model::AppendLe16;
using model::AppendLe32;

// The head's fields, read where the caller has checked that the bytes are there.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) { return model::GetLe32(b.data() + at); }
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) { return model::GetLe16(b.data() + at); }

[[noreturn]] void Refuse(const std::string& reason, const std::string& path) { throw ToolError(reason, path); }

}  // namespace

BmpInfo ParseBmpHead(std::span<const std::uint8_t> bytes, const std::string& path) {
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        // A file too short to hold the signature is reported as cut short, not as some other kind
        // of file.
        if (bytes.size() < 2) throw ReadBeyondEndOfFile(path);
        Refuse("Not a BMP file: the \"BM\" signature is missing", path);
    }
    // 18 bytes reach just past the header size at offset 14; the later fields wait for the check
    // against that size.
    if (bytes.size() < kFileHeaderSize + 4) throw ReadBeyondEndOfFile(path);
    BmpInfo info;
    info.pixelOffset = U32(bytes, 10);
    info.headerSize = U32(bytes, 14);
    switch (info.headerSize) {
        case 40: case 52: case 56: case 108: case 124: break;
        default:
            Refuse("Unsupported BMP header of " + std::to_string(info.headerSize) +
                       " bytes (a Windows BMP has 40, 52, 56, 108 or 124)",
                   path);
    }
    // The smallest size accepted is 40, so at least 54 bytes are present from here on, enough for
    // the last field read, at 46 to 49.
    if (bytes.size() < kFileHeaderSize + info.headerSize) throw ReadBeyondEndOfFile(path);
    std::int32_t width = static_cast<std::int32_t>(U32(bytes, 18));
    std::int32_t height = static_cast<std::int32_t>(U32(bytes, 22));
    std::uint16_t bits = U16(bytes, 28);
    std::uint32_t compression = U32(bytes, 30);
    std::uint32_t coloursUsed = U32(bytes, 46);
    if (bits != 8) Refuse("Not a 256-colour BMP: it has " + std::to_string(bits) + " bits per pixel", path);
    if (compression != 0)
        Refuse("Compressed BMP files are not supported (compression type " + std::to_string(compression) + ")",
               path);
    info.topDown = height < 0;
    // Negated in 64 bits because -2147483648 has no positive counterpart in 32.
    std::int64_t absHeight = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (width <= 0 || absHeight == 0)
        Refuse("The BMP has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")", path);
    if (static_cast<std::uint32_t>(width) > MaxFrameWidth || absHeight > MaxFrameHeight)
        Refuse("The BMP is too large: " + std::to_string(width) + " x " + std::to_string(absHeight) +
                   " (at most " + std::to_string(MaxFrameWidth) + " x " + std::to_string(MaxFrameHeight) + ")",
               path);
    info.width = static_cast<std::uint32_t>(width);
    info.height = static_cast<std::uint32_t>(absHeight);
    info.stride = RowStride(info.width);
    // Sides within their limits can still be too much together: 20000 x 20000 takes 400,000,000
    // bytes, over the 268,435,456 allowed.
    if (static_cast<std::uint64_t>(info.stride) * info.height > MaxFramePixelBytes)
        Refuse("The BMP is too large: its pixels take more than 256 MiB", path);
    // This bound also keeps the palette copies below within the 1024 bytes of a BmpPalette.
    if (coloursUsed > 256)
        Refuse("The BMP palette has " + std::to_string(coloursUsed) + " colours (an 8-bit BMP has at most 256)",
               path);
    // Zero is the format's way of saying that the full palette is stored.
    info.colours = coloursUsed == 0 ? 256 : coloursUsed;
    return info;
}

IndexedImage DecodeBmp(std::span<const std::uint8_t> bytes, const std::string& path) {
    IndexedImage image;
    DecodeBmp(bytes, path, image);
    return image;
}

void DecodeBmp(std::span<const std::uint8_t> bytes, const std::string& path, IndexedImage& into) {
    BmpInfo info = ParseBmpHead(bytes, path);
    std::size_t paletteAt = kFileHeaderSize + info.headerSize;
    std::size_t paletteBytes = 4u * info.colours;
    if (bytes.size() < paletteAt + paletteBytes) throw ReadBeyondEndOfFile(path);
    std::uint64_t pixelBytes = static_cast<std::uint64_t>(info.stride) * info.height;
    // The offset is compared first so that the subtraction cannot wrap below zero. These are the
    // last checks, and `into` is untouched until they pass, so a refused file leaves the earlier
    // picture as it was.
    if (bytes.size() < info.pixelOffset || bytes.size() - info.pixelOffset < pixelBytes)
        throw ReadBeyondEndOfFile(path);

    // Every pixel is written below, so a picture of the same size or smaller costs no fill.
    into.width = static_cast<int>(info.width);
    into.height = static_cast<int>(info.height);
    const std::size_t count = static_cast<std::size_t>(info.width) * info.height;
    if (count > into.pixels.capacity()) {
        into.pixels.clear();  // written over below: nothing to keep
        ReservePixels(into, count);
    }
    into.pixels.resize(count);
    std::memcpy(into.palette.data(), bytes.data() + paletteAt, paletteBytes);
    // A reused picture still holds the previous frame's palette, so the entries this file lacks
    // must be cleared: with 16 colours, 64 bytes are copied and 960 zeroed.
    std::memset(into.palette.data() + paletteBytes, 0, into.palette.size() - paletteBytes);
    const std::uint8_t* rows = bytes.data() + info.pixelOffset;
    for (std::uint32_t y = 0; y < info.height; ++y) {
        // In a bottom-up file of height 3, the top row y = 0 is stored row 2.
        std::uint32_t fileRow = info.topDown ? y : info.height - 1 - y;
        std::memcpy(into.row(static_cast<int>(y)).data(), rows + static_cast<std::size_t>(fileRow) * info.stride,
                    info.width);
    }
}

std::uint64_t BmpBytesNeeded(const BmpInfo& info) {
    const std::uint64_t paletteEnd = kFileHeaderSize + info.headerSize + 4ull * info.colours;
    const std::uint64_t pixelsEnd = static_cast<std::uint64_t>(info.pixelOffset) +
                                    static_cast<std::uint64_t>(info.stride) * info.height;
    // The pixel offset comes from the file and need not lie after the palette, so the further of
    // the two ends counts. A 10 x 10 picture with a 40-byte header, 256 colours and rows at 1078
    // needs 1078 + 12 * 10 = 1198 bytes.
    return std::max(paletteEnd, pixelsEnd);
}

IndexedImage ReadBmpFrame(const std::filesystem::path& path) {
    // Only the bytes the picture needs are read: a huge file named as a frame costs no more
    // than its head says, and bytes after the pixel rows are never read.
    std::vector<std::uint8_t> head = ReadFilePrefix(path, BmpHeadBytes);
    BmpInfo info = ParseBmpHead(head, path.string());
    // Read again from the first byte, because DecodeBmp expects the head too and its offsets start
    // there.
    std::vector<std::uint8_t> bytes = ReadFilePrefix(path, static_cast<std::size_t>(BmpBytesNeeded(info)));
    return DecodeBmp(bytes, path.string());
}

// Only the head is checked, so a file whose palette or rows are cut short still gives its size
// here and is refused when decoded.
FrameSize ReadBmpSize(const std::filesystem::path& path) {
    std::vector<std::uint8_t> head = ReadFilePrefix(path, BmpHeadBytes);
    BmpInfo info = ParseBmpHead(head, path.string());
    return {info.width, info.height};
}

BmpPalette ReadBmpPalette(const std::filesystem::path& path) {
    // 1024 bytes are 256 entries of 4, so one read covers the palette even behind the largest
    // header.
    std::vector<std::uint8_t> head = ReadFilePrefix(path, BmpHeadBytes + 1024);
    BmpInfo info = ParseBmpHead(head, path.string());
    std::size_t paletteAt = kFileHeaderSize + info.headerSize;
    std::size_t paletteBytes = 4u * info.colours;
    if (head.size() < paletteAt + paletteBytes) throw ReadBeyondEndOfFile(path.string());
    // Zeroed first, so entries the file does not store come out black.
    BmpPalette palette{};
    std::memcpy(palette.data(), head.data() + paletteAt, paletteBytes);
    return palette;
}

std::vector<std::uint8_t> EncodeBmp(const IndexedImage& image) {
    const std::uint32_t w = static_cast<std::uint32_t>(image.width);
    const std::uint32_t h = static_cast<std::uint32_t>(image.height);
    const std::uint32_t stride = RowStride(w);
    // The sizes are 32-bit here, so the caller keeps the picture within the frame limits that
    // ParseBmpHead enforces on reading.
    const std::uint32_t pixelBytes = stride * h;
    std::vector<std::uint8_t> out;
    // 1078 is 14 + 40 + 1024: both headers and the full palette. The same number is written below
    // as the pixel offset.
    out.reserve(1078 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    AppendLe32(out, 1078 + pixelBytes);
    AppendLe16(out, 0);
    AppendLe16(out, 0);
    AppendLe32(out, 1078);
    AppendLe32(out, 40);
    AppendLe32(out, w);
    // A positive height declares the rows bottom-up, which the loop at the end must match.
    AppendLe32(out, h);
    AppendLe16(out, 1);
    AppendLe16(out, 8);
    AppendLe32(out, 0);
    AppendLe32(out, pixelBytes);
    AppendLe32(out, 2835);
    AppendLe32(out, 2835);
    AppendLe32(out, 256);
    AppendLe32(out, 0);
    out.insert(out.end(), image.palette.begin(), image.palette.end());
    // The test comes before the decrement, so the unsigned y runs from h - 1 down to 0, and a
    // height of 0 writes no rows.
    for (std::uint32_t y = h; y-- > 0;) {
        auto row = image.row(static_cast<int>(y));
        out.insert(out.end(), row.begin(), row.end());
        // Pads the row to its stride: a width of 5 has a stride of 8 and gets 3 zero bytes.
        out.insert(out.end(), stride - w, 0);
    }
    return out;
}

}  // namespace spriteloom::imaging
