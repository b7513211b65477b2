/*
 * Turns uncompressed BMP files of 24 or 32 bits per pixel into RGBA pictures with the top row
 * first. ParseHead does the checking: it reads the headers and any colour masks into a
 * TrueColourHead, or raises. The byte count, the size and the decoder are built on that result, so
 * they refuse the same heads. The first two need only the head, not the pixel rows; the decoder
 * also checks that the rows are present before it copies them. IsTrueColourBmp is a separate,
 * looser test that does not raise.
 */
#include "imaging/TrueColourBmp.h"

#include <algorithm>

#include "imaging/BmpFile.h"
#include "model/LittleEndian.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

struct TrueColourHead {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t pixelOffset = 0;
    std::uint64_t stride = 0;
    // Byte positions of red, green, blue and alpha within a 32-bit pixel; -1: no alpha.
    int red = 2, green = 1, blue = 0, alpha = -1;
    std::uint64_t end = 0;  // the bytes the file needs
};

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) { return model::GetLe32(b.data() + at); }

// The byte a mask selects (0xFF, 0xFF00, 0xFF0000 or 0xFF000000), or -1.
int MaskByte(std::uint32_t mask) {
    // The mask must cover exactly one whole byte: 0x00FF0000 gives 2, while 0, a 5-bit mask or one
    // lying across two bytes gives -1.
    for (int i = 0; i < 4; ++i)
        if (mask == 0xFFu << (8 * i)) return i;
    return -1;
}

TrueColourHead ParseHead(std::span<const std::uint8_t> bytes, const std::string& path) {
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        // A file of 0 or 1 bytes is reported as cut short, since its signature cannot be judged.
        if (bytes.size() < 2) throw ReadBeyondEndOfFile(path);
        throw ToolError("Not a BMP file: the \"BM\" signature is missing", path);
    }
    // The four bytes past the file header hold the information header's own size, read below.
    if (bytes.size() < kFileHeaderSize + 4) throw ReadBeyondEndOfFile(path);
    TrueColourHead head;
    head.pixelOffset = U32(bytes, 10);
    const std::uint32_t headerSize = U32(bytes, 14);
    switch (headerSize) {
        case 40: case 52: case 56: case 108: case 124: break;
        default:
            throw ToolError("Unsupported BMP header of " + std::to_string(headerSize) +
                                " bytes (a Windows BMP has 40, 52, 56, 108 or 124)",
                            path);
    }
    // The smallest size accepted is 40, so at least 54 bytes are present from here on and the
    // fixed fields below can be read without further checks.
    if (bytes.size() < kFileHeaderSize + headerSize) throw ReadBeyondEndOfFile(path);
    const std::int32_t width = static_cast<std::int32_t>(U32(bytes, 18));
    const std::int32_t height = static_cast<std::int32_t>(U32(bytes, 22));
    head.bits = model::GetLe16(bytes.data() + 28);
    head.compression = U32(bytes, 30);
    if (head.bits != 24 && head.bits != 32)
        throw ToolError("Not a true-colour BMP: it has " + std::to_string(head.bits) + " bits per pixel", path);
    if (!(head.compression == kBiRgb || (head.compression == kBiBitfields && head.bits == 32)))
        throw ToolError("Compressed BMP files are not supported (compression type " +
                            std::to_string(head.compression) + ")",
                        path);
    head.topDown = height < 0;
    // Widened before the sign is changed, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::int64_t absHeight = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (width <= 0 || absHeight == 0)
        throw ToolError("The BMP has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")", path);
    if (static_cast<std::uint32_t>(width) > MaxFrameWidth || absHeight > MaxFrameHeight)
        throw ToolError("The BMP is too large: " + std::to_string(width) + " x " + std::to_string(absHeight) +
                            " (at most " + std::to_string(MaxFrameWidth) + " x " + std::to_string(MaxFrameHeight) + ")",
                        path);
    head.width = static_cast<std::uint32_t>(width);
    head.height = static_cast<std::uint32_t>(absHeight);
    if (static_cast<std::uint64_t>(head.width) * head.height > MaxFramePixelBytes)
        throw ToolError("The BMP is too large: its pixels take more than 256 MiB", path);
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes, of which 9 hold pixels.
    head.stride = (static_cast<std::uint64_t>(head.width) * head.bits + 31) / 32 * 4;
    head.end = static_cast<std::uint64_t>(head.pixelOffset) + head.stride * head.height;

    if (head.compression == kBiBitfields) {
        // The masks follow a 40-byte header; longer headers hold them (and the alpha mask).
        const std::size_t masksAt = kFileHeaderSize + 40;
        // Three masks end at byte 66, four at byte 70; headers of 40 and 52 bytes have no alpha
        // mask.
        const std::size_t masksEnd = masksAt + (headerSize >= 56 ? 16 : 12);
        if (bytes.size() < masksEnd) throw ReadBeyondEndOfFile(path);
        // A small pixel offset can put the end of the rows before the end of the masks; the file
        // needs both.
        head.end = std::max<std::uint64_t>(head.end, masksEnd);
        head.red = MaskByte(U32(bytes, masksAt));
        head.green = MaskByte(U32(bytes, masksAt + 4));
        head.blue = MaskByte(U32(bytes, masksAt + 8));
        const std::uint32_t alphaMask = headerSize >= 56 ? U32(bytes, masksAt + 12) : 0;
        // An absent or zero alpha mask means opaque; a nonzero one that selects no whole byte is
        // refused below.
        head.alpha = alphaMask == 0 ? -1 : MaskByte(alphaMask);
        if (head.red < 0 || head.green < 0 || head.blue < 0 || (alphaMask != 0 && head.alpha < 0))
            throw ToolError("Unsupported BMP colour masks (only 8 bits per channel are read)", path);
    } else if (head.bits == 32) {
        // Provisional: DecodeTrueColourBmp decides from the pixels whether this byte really is
        // alpha.
        head.alpha = 3;
    }
    return head;
}

}  // namespace

bool IsTrueColourBmp(std::span<const std::uint8_t> head) {
    // The bit count takes bytes 28 and 29, hence 30. Header size and compression are not looked
    // at, so ParseHead may still refuse a file accepted here.
    if (head.size() < 30 || head[0] != 'B' || head[1] != 'M') return false;
    const std::uint16_t bits = model::GetLe16(head.data() + 28);
    return bits == 24 || bits == 32;
}

std::uint64_t TrueColourBmpBytes(std::span<const std::uint8_t> head, const std::string& path) {
    return ParseHead(head, path).end;
}

model::FrameSize TrueColourBmpSize(std::span<const std::uint8_t> head, const std::string& path) {
    const TrueColourHead parsed = ParseHead(head, path);
    return {parsed.width, parsed.height};
}

TrueColourImage DecodeTrueColourBmp(std::span<const std::uint8_t> bytes, const std::string& path,
                                    FourthByte* fourthByte) {
    // Set before anything can raise, so the caller's value is defined even when the file is
    // refused.
    if (fourthByte) *fourthByte = FourthByte::None;
    const TrueColourHead head = ParseHead(bytes, path);
    // Covers every row at once, so the loop below reads without bounds checks; bytes after the end
    // are ignored.
    if (bytes.size() < head.end || head.pixelOffset > bytes.size()) throw ReadBeyondEndOfFile(path);
    TrueColourImage image(static_cast<int>(head.width), static_cast<int>(head.height));
    const std::size_t step = head.bits / 8;
    bool anyAlpha = false;
    for (std::uint32_t y = 0; y < head.height; ++y) {
        // Bottom-up files store the last row first: with a height of 3, picture row 0 is file row
        // 2.
        const std::uint32_t fileRow = head.topDown ? y : head.height - 1 - y;
        const std::uint8_t* in = bytes.data() + head.pixelOffset + fileRow * head.stride;
        std::uint8_t* out = image.at(0, static_cast<int>(y));
        for (std::uint32_t x = 0; x < head.width; ++x, in += step, out += 4) {
            out[0] = in[head.red];
            out[1] = in[head.green];
            out[2] = in[head.blue];
            out[3] = head.alpha < 0 ? 255 : in[head.alpha];
            // Opaque layouts write 255 and so set this too; it is consulted only for 32-bit
            // BI_RGB.
            anyAlpha = anyAlpha || out[3] != 0;
        }
    }
    // BI_RGB files of 32 bits that leave the fourth byte 0 throughout do not use it as alpha.
    if (head.compression == kBiRgb && head.alpha >= 0) {
        // One nonzero fourth byte anywhere keeps all of them as alpha, including the zeros.
        if (fourthByte) *fourthByte = anyAlpha ? FourthByte::Alpha : FourthByte::Unused;
        if (!anyAlpha)
            for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    }
    return image;
}

}  // namespace spriteloom::imaging
