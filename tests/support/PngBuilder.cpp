/*
 * Turns in-memory pictures into PNG and BMP bytes for tests. Both PNG builders first pack their
 * pixels into rows of the requested depth and channels, then pass them to Write, which alone deals
 * with libpng and its error jumps. The BMP builder writes its bytes by hand, and InTrueColour
 * gives the true-colour picture that an indexed one should match.
 */
#include "support/PngBuilder.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>

namespace spriteloom::testing {

namespace {

// libpng calls this for each piece of output; the io pointer is the vector that Write registered
// with png_set_write_fn.
void Append(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}
// Without a flush function libpng would fall back to its own, which treats the io pointer as a
// FILE.
void NoFlush(png_structp) {}

// Writes rows already packed for the layout's bit depth; `rowBytes` per row.
std::vector<std::uint8_t> Write(int width, int height, int bitDepth, int colourType, bool interlaced,
                                const std::vector<png_color>& palette, bool trns,
                                const std::vector<std::vector<std::uint8_t>>& rows) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> pointers;
    // libpng's signature wants non-const rows, though writing only reads them. The pointers stay
    // valid because `rows` outlives the call.
    for (const auto& r : rows) pointers.push_back(const_cast<png_bytep>(r.data()));
    // libpng reports errors by jumping back here, where they become an exception. The vectors are
    // filled before this point, so a jump does not skip the destructor of one made later.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test picture");
    }
    png_set_write_fn(png, &out, Append, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // True-colour pictures pass an empty palette and get no PLTE chunk. The palette has to be set
    // before png_write_info, which writes it.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_byte alpha0 = 0;
    // A table of one entry is enough, since palette entries beyond the end of tRNS count as
    // opaque.
    if (trns) png_set_tRNS(png, info, &alpha0, 1, nullptr);
    png_write_info(png, info);
    // Takes whole rows even when interlaced; libpng picks each Adam7 pass out of them itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::vector<std::uint8_t> IndexedPngBytes(const imaging::IndexedImage& image, const IndexedPngLayout& layout) {
    std::vector<png_color> palette;
    for (int i = 0; i < layout.paletteEntries; ++i)
        palette.push_back({image.palette[4 * i + 2], image.palette[4 * i + 1], image.palette[4 * i]});
    const int perByte = 8 / layout.bitDepth;
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < image.height; ++y) {
        // Rounded up to whole bytes: 5 pixels of 2 bits need (5 + 3) / 4 = 2 bytes.
        std::vector<std::uint8_t> row((static_cast<std::size_t>(image.width) + perByte - 1) / perByte, 0);
        for (int x = 0; x < image.width; ++x) {
            // The leftmost pixel takes the highest bits. At 2 bits, x = 5 is the second pixel of
            // byte 1 and is shifted by 8 - 2 * 2 = 4.
            const int shift = 8 - layout.bitDepth * (x % perByte + 1);
            // An index too large for the depth would spill into the pixel to its left, hence the
            // rule that each must fit.
            row[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>(image.at(x, y) << shift);
        }
        rows.push_back(std::move(row));
    }
    return Write(image.width, image.height, layout.bitDepth, PNG_COLOR_TYPE_PALETTE, layout.interlaced, palette,
                 layout.trns, rows);
}

std::vector<std::uint8_t> TrueColourPngBytes(const imaging::TrueColourImage& image, const TrueColourPngLayout& layout) {
    int type = PNG_COLOR_TYPE_RGBA;
    // Byte offsets within a source pixel, in the order they are written; red, green, blue and
    // alpha are 0 to 3.
    std::vector<int> channels = {0, 1, 2, 3};
    switch (layout.colours) {
        case PngColours::Rgb: type = PNG_COLOR_TYPE_RGB; channels = {0, 1, 2}; break;
        case PngColours::Rgba: break;
        case PngColours::Grey: type = PNG_COLOR_TYPE_GRAY; channels = {0}; break;
        case PngColours::GreyAlpha: type = PNG_COLOR_TYPE_GRAY_ALPHA; channels = {0, 3}; break;
    }
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < image.height; ++y) {
        std::vector<std::uint8_t> row;
        for (int x = 0; x < image.width; ++x)
            for (int c : channels) {
                const std::uint8_t v = image.at(x, y)[c];
                row.push_back(v);
                // Both bytes are equal, so 0x12 becomes 0x1212.
                if (layout.bitDepth == 16) row.push_back(v);  // v * 257, big-endian
            }
        rows.push_back(std::move(row));
    }
    return Write(image.width, image.height, layout.bitDepth, type, layout.interlaced, {}, false, rows);
}

std::vector<std::uint8_t> TrueColourBmpBytes(const imaging::TrueColourImage& image, int bits) {
    const std::size_t bpp = static_cast<std::size_t>(bits / 8);
    // Rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes and a stride of 12. At 32 bits
    // there is no padding.
    const std::size_t stride = (image.width * bpp + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(stride * image.height);
    std::vector<std::uint8_t> out;
    auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    out.push_back('B');
    out.push_back('M');
    // The pixels start at 54, right after the 14-byte file header and the 40-byte info header, as
    // there is no palette.
    put32(54 + pixelBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<std::uint32_t>(image.width));
    // A positive height means bottom-up, which the row loop below must match.
    put32(static_cast<std::uint32_t>(image.height));
    put16(1);
    put16(static_cast<std::uint16_t>(bits));
    put32(0);
    put32(pixelBytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int y = image.height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.at(x, y);
            // BMP stores blue first, the source red first.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            if (bits == 32) out.push_back(p[3]);
        }
        // Pads from the row's own start, so the stride holds whatever the pixels took.
        out.resize(start + stride, 0);
    }
    return out;
}

imaging::TrueColourImage InTrueColour(const imaging::IndexedImage& image) {
    imaging::TrueColourImage out(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t index = image.at(x, y);
            std::uint8_t* p = out.at(x, y);
            p[0] = image.palette[4 * index + 2];
            p[1] = image.palette[4 * index + 1];
            p[2] = image.palette[4 * index];
            // Transparency depends on the index alone, so another entry with the same colour as
            // entry 0 stays opaque.
            p[3] = index == 0 ? 0 : 255;
        }
    return out;
}

}  // namespace spriteloom::testing
