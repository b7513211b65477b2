// The BMP reader on arbitrary bytes: it either refuses the file with a ToolError or returns a
// picture that is whole (width x height pixels) and survives a write and a second read.

#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "imaging/BmpFile.h"
#include "model/ToolError.h"

using namespace spriteloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    imaging::IndexedImage image;
    try {
        image = imaging::DecodeBmp(bytes, "fuzz.bmp");
    } catch (const ToolError& e) {
        FUZZ_CHECK(!e.text().empty());
        FUZZ_CHECK(e.detail() == "fuzz.bmp");
        return 0;
    }
    imaging::BmpInfo info = imaging::ParseBmpHead(bytes, "fuzz.bmp");
    FUZZ_CHECK(image.width > 0 && image.height > 0);
    FUZZ_CHECK(static_cast<std::uint32_t>(image.width) == info.width);
    FUZZ_CHECK(static_cast<std::uint32_t>(image.height) == info.height);
    FUZZ_CHECK(info.width <= imaging::MaxFrameWidth && info.height <= imaging::MaxFrameHeight);
    FUZZ_CHECK(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));

    std::vector<std::uint8_t> written = imaging::EncodeBmp(image);
    FUZZ_CHECK(written.size() == 1078 + static_cast<std::size_t>(info.stride) * info.height);
    FUZZ_CHECK(imaging::DecodeBmp(written, "again.bmp") == image);
    return 0;
}
