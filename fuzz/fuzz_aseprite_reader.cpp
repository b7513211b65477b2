// The .aseprite reader on arbitrary bytes: it either refuses them with a ToolError naming the
// file, or gives a layout whose every frame composes to a picture of the canvas's size (or is
// refused naming the file), and whose tags play frames of the file.

#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "imaging/AsepriteFile.h"
#include "model/ToolError.h"

using namespace spriteloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    imaging::AsepriteFile file;
    try {
        file = imaging::ParseAseprite(bytes, "fuzz.aseprite");
    } catch (const ToolError& e) {
        FUZZ_CHECK(!e.text().empty());
        FUZZ_CHECK(e.detail() == "fuzz.aseprite");
        return 0;
    }
    FUZZ_CHECK(!file.frames.empty());
    for (const imaging::AsepriteTag& tag : file.tags)
        for (std::uint32_t f : imaging::PlayedFrames(tag)) FUZZ_CHECK(f < file.frames.size());
    // A large canvas costs its pixels in every frame: a few frames show what all would.
    const std::uint64_t canvas = static_cast<std::uint64_t>(file.width) * static_cast<std::uint64_t>(file.height);
    const std::size_t frames = std::min<std::size_t>(file.frames.size(), canvas > (1u << 20) ? 1 : 64);
    for (std::uint32_t f = 0; f < frames; ++f) {
        try {
            const imaging::FramePicture picture = imaging::ComposeAsepriteFrame(file, bytes, f, "fuzz.aseprite");
            FUZZ_CHECK(picture.width() == file.width && picture.height() == file.height);
            FUZZ_CHECK(picture.trueColour == (file.depth != 8));
        } catch (const ToolError& e) {
            FUZZ_CHECK(!e.text().empty());
            FUZZ_CHECK(e.detail() == "fuzz.aseprite");
        }
    }
    return 0;
}
