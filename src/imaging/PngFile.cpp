/*
 * Turns PNG bytes held in memory into an indexed or RGBA picture through libpng, and turns indexed
 * pictures back into PNG bytes. Reading goes through a PngReader used once: its constructor sets
 * libpng up, Head reads everything before the pixels, and Pixels, where it is needed, reads the
 * rest into a buffer sized from what Head returned. A libpng error jumps back into ReadHead,
 * ReadPixels or WriteRows, which return false, and only then is a C++ exception thrown. PngSize
 * stands apart and takes the size straight from the first bytes without libpng.
 */
#include "imaging/PngFile.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "imaging/BmpFile.h"
#include "model/LittleEndian.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

// libpng reports failures through a callback that must not return; it jumps back to the
// setjmp of the function that called libpng. Everything that lives across such a jump is plain
// data here (no destructors run on the way), and the buffers the picture goes into belong to
// the caller, who frees them whatever happened.
struct PngSession {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp text) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    // The text is copied because libpng may have built it in a stack frame that the jump abandons;
    // longer texts are cut to 255 characters.
    std::snprintf(session->message, sizeof session->message, "%s", text ? text : "unknown error");
    png_longjmp(png, 1);
}

// Without a handler of its own, libpng would print its warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap, whereas pos + count could. png_error
    // does not return, so the copy below runs only when enough bytes are left.
    if (count > session->size - session->pos) png_error(png, "the file ends before the picture does");
    std::memcpy(out, session->data + session->pos, count);
    session->pos += count;
}

// What the head says, after the transformations set up below.
struct PngLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // Depth and colour type are taken as the file stores them, before the transformations;
    // rowBytes is measured after them.
    int bitDepth = 0;
    int colourType = 0;
    bool indexed = false;
    int paletteEntries = 0;
    png_color palette[256] = {};
    png_size_t rowBytes = 0;
};

// Reads the head (every chunk before the pixels) and sets the transformations that give one
// byte per pixel for indexed files and RGBA for the others. False when libpng failed.
bool ReadHead(png_structp png, png_infop info, PngLayout& layout) {
    if (setjmp(png_jmpbuf(png))) return false;
    // The limits have to be in place before png_read_info, which checks them when it meets IHDR.
    png_set_user_limits(png, MaxFrameWidth, MaxFrameHeight);
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &layout.width, &layout.height, &layout.bitDepth, &layout.colourType, &interlace,
                 nullptr, nullptr);
    layout.indexed = layout.colourType == PNG_COLOR_TYPE_PALETTE;
    if (layout.indexed) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) == PNG_INFO_PLTE && entries) {
            // The clamp keeps the copy inside the 256 entries of layout.palette; entries past the
            // count stay zero, which is black.
            layout.paletteEntries = std::clamp(count, 0, 256);
            std::memcpy(layout.palette, entries, sizeof(png_color) * static_cast<std::size_t>(layout.paletteEntries));
        }
        // 1, 2 and 4-bit indices become one byte each, their values unchanged.
        if (layout.bitDepth < 8) png_set_packing(png);
    } else {
        if (layout.bitDepth == 16) png_set_strip_16(png);
        if (layout.colourType == PNG_COLOR_TYPE_GRAY || layout.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
            // Scales to the full range as well as widening: a 4-bit grey of 5 becomes 85, and a
            // 1-bit 1 becomes 255.
            if (layout.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        // Either branch brings pixels without alpha to four bytes: tRNS supplies a real alpha
        // channel, otherwise a constant 0xFF is put after blue. Files that already carry alpha
        // need neither.
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        else if (!(layout.colourType & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Applies the transformations to info, so the row size read next is that of the converted
    // rows: 12 bytes for a grey picture 3 pixels wide.
    png_read_update_info(png, info);
    layout.rowBytes = png_get_rowbytes(png, info);
    return true;
}

// Reads the pixel rows into `rows` (one pointer per row, each of rowBytes) and the chunks after
// them, so that a cut or damaged end is found too. False when libpng failed.
bool ReadPixels(png_structp png, png_infop info, png_bytepp rows) {
    // The jump target set in ReadHead died when that function returned, so this function needs its
    // own setjmp before it calls libpng.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

class PngReader {
public:
    // The bytes are not copied, so they must outlive the reader.
    PngReader(std::span<const std::uint8_t> bytes, const std::string& path) : path_(path) {
        session_.data = bytes.data();
        session_.size = bytes.size();
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session_, OnPngError, OnPngWarning);
        if (png_) info_ = png_create_info_struct(png_);
        if (!png_ || !info_) {
            // The destructor does not run for an object whose constructor throws, so the libpng
            // structs are released here.
            Destroy();
            throw ToolError("Out of memory while reading a PNG file", path);
        }
        png_set_read_fn(png_, &session_, ReadFromMemory);
    }
    ~PngReader() { Destroy(); }
    // libpng holds the address of session_, which a copied reader would not share.
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // Call once and before Pixels, since libpng reads the file strictly forward and Pixels depends
    // on the height and rowBytes found here. The reference returned lives as long as the reader.
    const PngLayout& Head() {
        if (!ReadHead(png_, info_, layout_)) Fail();
        const std::uint64_t pixels = static_cast<std::uint64_t>(layout_.width) * layout_.height;
        if (layout_.width == 0 || layout_.height == 0) Fail();
        if (pixels > MaxFramePixelBytes)
            throw ToolError("The PNG is too large: its pixels take more than 256 MiB", path_);
        // DecodePng allocates width bytes a row for indexed pictures and four times that for RGBA,
        // and Pixels writes rowBytes a row. This check makes the two agree: a width of 10 must
        // give 10 or 40.
        const png_size_t wanted = layout_.indexed ? layout_.width : 4u * static_cast<png_size_t>(layout_.width);
        if (layout_.rowBytes != wanted) throw ToolError("Unsupported PNG layout", path_);
        return layout_;
    }

    void Pixels(std::uint8_t* buffer) {
        // The row table is owned here and not in ReadPixels, because a jump out of libpng would
        // skip its destructor there. `buffer` must hold height * rowBytes bytes.
        std::vector<png_bytep> rows(layout_.height);
        for (png_uint_32 y = 0; y < layout_.height; ++y) rows[y] = buffer + static_cast<std::size_t>(y) * layout_.rowBytes;
        if (!ReadPixels(png_, info_, rows.data())) Fail();
    }

private:
    [[noreturn]] void Fail() {
        // An empty message means libpng reported nothing, as when Head itself finds a zero width
        // or height.
        std::string reason = session_.message[0] ? session_.message : "the picture has no pixels";
        throw ToolError("Damaged PNG file: " + reason, path_);
    }
    void Destroy() {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
        png_ = nullptr;
        info_ = nullptr;
    }

    std::string path_;
    PngSession session_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    PngLayout layout_;
};

// Reorders red, green, blue into the blue, green, red order of BMP, four bytes an entry: entry 1
// fills bytes 4 to 6 and byte 7 stays 0.
BmpPalette PaletteOf(const PngLayout& layout) {
    BmpPalette palette{};
    for (int i = 0; i < layout.paletteEntries; ++i) {
        palette[4 * i] = layout.palette[i].blue;
        palette[4 * i + 1] = layout.palette[i].green;
        palette[4 * i + 2] = layout.palette[i].red;
    }
    return palette;
}

}  // namespace

FramePicture DecodePng(std::span<const std::uint8_t> bytes, const std::string& path) {
    PngReader reader(bytes, path);
    const PngLayout& layout = reader.Head();
    FramePicture picture;
    const int w = static_cast<int>(layout.width), h = static_cast<int>(layout.height);
    if (layout.indexed) {
        picture.indexed = IndexedImage(w, h);
        picture.indexed.palette = PaletteOf(layout);
        reader.Pixels(picture.indexed.pixels.data());
    } else {
        picture.trueColour = true;
        picture.colour = TrueColourImage(w, h);
        reader.Pixels(picture.colour.rgba.data());
    }
    return picture;
}

std::optional<BmpPalette> PngPalette(std::span<const std::uint8_t> bytes, const std::string& path) {
    PngReader reader(bytes, path);
    // Only the chunks before the pixels are read, so damage further on goes unnoticed here.
    const PngLayout& layout = reader.Head();
    if (!layout.indexed) return std::nullopt;
    return PaletteOf(layout);
}

model::FrameSize PngSize(std::span<const std::uint8_t> head, const std::string& path) {
    if (!HasPngSignature(head)) throw ToolError("Damaged PNG file: Not a PNG file", path);
    // The signature takes 8 bytes and the chunk length 4, so the type IHDR stands at 12, the width
    // at 16 and the height at 20, which ends at 24.
    if (head.size() < 24) throw ReadBeyondEndOfFile(path);
    if (std::memcmp(head.data() + 12, "IHDR", 4) != 0)
        throw ToolError("Damaged PNG file: IHDR: missing IHDR before other chunks", path);
    auto be32 = [&](std::size_t at) {
        // Each byte is widened to unsigned before the shift, as a promoted int would overflow for
        // a top byte of 0x80 or more. Bytes 00 00 01 40 give 320.
        return static_cast<std::uint32_t>(head[at]) << 24 | static_cast<std::uint32_t>(head[at + 1]) << 16 |
               static_cast<std::uint32_t>(head[at + 2]) << 8 | head[at + 3];
    };
    const std::uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0) throw ToolError("Damaged PNG file: IHDR: the picture has no pixels", path);
    if (w > MaxFrameWidth || h > MaxFrameHeight)
        throw ToolError("The PNG is too large: " + std::to_string(w) + " x " + std::to_string(h) + " (at most " +
                            std::to_string(MaxFrameWidth) + " x " + std::to_string(MaxFrameHeight) + ")",
                        path);
    return {w, h};
}

// ---- Writing ------------------------------------------------------------------------------

namespace {

// Serves as both the io pointer and the error pointer of the write struct. Running out of memory
// has its own flag so that EncodePng can tell it from libpng's other errors.
struct PngOutput {
    std::vector<std::uint8_t>* bytes = nullptr;
    bool outOfMemory = false;
    char message[256] = {};
};

void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
    // A C++ exception must not travel through libpng's C frames, so it is turned into a flag and a
    // libpng error.
    try {
        out->bytes->insert(out->bytes->end(), data, data + count);
    } catch (...) {
        out->outOfMemory = true;
        png_error(png, "out of memory");
    }
}

// Given no flush function, libpng would use its own, which takes the io pointer for a FILE.
void FlushNothing(png_structp) {}

void OnWriteError(png_structp png, png_const_charp text) {
    auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
    std::snprintf(out->message, sizeof out->message, "%s", text ? text : "unknown error");
    png_longjmp(png, 1);
}

bool WriteRows(png_structp png, png_infop info, const IndexedImage& image, const png_color* palette) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    // Rows lie in image.pixels without padding, so row y starts at y * width.
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.pixels.data() + static_cast<std::size_t>(y) * image.width));
    png_write_end(png, info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const IndexedImage& image) {
    std::vector<std::uint8_t> bytes;
    // Only a starting guess, 6024 bytes for 100 x 100 pixels; the vector grows when the file needs
    // more.
    bytes.reserve(static_cast<std::size_t>(image.width) * image.height / 2 + 1024);
    PngOutput out;
    out.bytes = &bytes;
    png_color palette[256];
    // The reverse of PaletteOf; the fourth byte of an entry has no place in PLTE and is dropped.
    for (int i = 0; i < 256; ++i) {
        palette[i].red = image.palette[4 * i + 2];
        palette[i].green = image.palette[4 * i + 1];
        palette[i].blue = image.palette[4 * i];
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, OnWriteError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (png && info) {
        png_set_write_fn(png, &out, WriteToMemory, FlushNothing);
        written = WriteRows(png, info, image, palette);
    }
    // The structs are freed before either throw below, so a failed encode does not leak them.
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    // Tested first, because this failure also leaves `written` false.
    if (out.outOfMemory) throw std::bad_alloc();
    if (!written) throw ToolError(std::string("The PNG file could not be made: ") + (out.message[0] ? out.message : "out of memory"));
    return bytes;
}

}  // namespace spriteloom::imaging
