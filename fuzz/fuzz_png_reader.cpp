// The frame reader on arbitrary bytes as a PNG (named so): it either refuses the file with a
// ToolError naming it, or returns a whole picture (the bytes may be a BMP's: the reader goes by
// what they are). An indexed picture survives a write as PNG and a second read, its palette's
// reserved bytes aside; a true-colour one goes onto a palette built from it, or is refused.

#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "imaging/FrameFile.h"
#include "imaging/PaletteBuilder.h"
#include "imaging/PaletteMapping.h"
#include "imaging/PngFile.h"
#include "model/ToolError.h"

using namespace spriteloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    // Pictures of millions of pixels from a few bytes are legal, but only slow the search.
    if (imaging::HasPngSignature(bytes) && size >= 24) {
        const std::uint64_t w = std::uint64_t{data[16]} << 24 | data[17] << 16 | data[18] << 8 | data[19];
        const std::uint64_t h = std::uint64_t{data[20]} << 24 | data[21] << 16 | data[22] << 8 | data[23];
        if (w * h > (1u << 22)) return 0;
    }
    imaging::FramePicture picture;
    try {
        picture = imaging::DecodeFramePicture(bytes, "fuzz.png");
    } catch (const ToolError& e) {
        FUZZ_CHECK(!e.text().empty());
        FUZZ_CHECK(e.detail() == "fuzz.png");
        return 0;
    }
    FUZZ_CHECK(picture.width() > 0 && picture.height() > 0);
    const std::size_t pixels = static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    if (!picture.trueColour) {
        FUZZ_CHECK(picture.indexed.pixels.size() == pixels);
        const std::vector<std::uint8_t> written = imaging::EncodePng(picture.indexed);
        const imaging::FramePicture again = imaging::DecodePng(written, "again.png");
        // A PNG palette holds red, green and blue: a BMP's fourth palette byte (reserved, read as
        // the file has it) comes back 0.
        imaging::IndexedImage expected = picture.indexed;
        for (std::size_t i = 3; i < expected.palette.size(); i += 4) expected.palette[i] = 0;
        FUZZ_CHECK(!again.trueColour && again.indexed == expected);
        return 0;
    }
    FUZZ_CHECK(picture.colour.rgba.size() == 4 * pixels);
    imaging::PaletteBuilder builder;
    builder.Add(picture.colour, "fuzz.png");
    try {
        const imaging::BmpPalette palette = builder.Palette();
        const imaging::MappedFrame mapped = imaging::MapOntoPalette(picture.colour, palette, false, "fuzz.png");
        FUZZ_CHECK(mapped.image.pixels.size() == pixels && mapped.nearestPixels == 0);
    } catch (const ToolError& e) {
        FUZZ_CHECK(e.detail() == "fuzz.png");
    }
    return 0;
}
