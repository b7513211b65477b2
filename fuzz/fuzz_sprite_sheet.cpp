// The sprite sheet reader on arbitrary text: it either refuses it with a ToolError naming the
// file, or gives frames that each are cut from a small sheet picture onto their source size (or
// refused naming the file), and tags that play frames of the sheet.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "imaging/SpriteSheet.h"
#include "model/ToolError.h"

using namespace spriteloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool isSheet = imaging::IsSpriteSheetText(text);
    imaging::SpriteSheet sheet;
    try {
        sheet = imaging::ParseSpriteSheet(text, "fuzz.json");
    } catch (const ToolError& e) {
        FUZZ_CHECK(!e.text().empty());
        FUZZ_CHECK(e.detail() == "fuzz.json");
        return 0;
    }
    (void)isSheet;
    FUZZ_CHECK(!sheet.frames.empty());
    for (const imaging::AsepriteTag& tag : sheet.tags)
        for (std::uint32_t f : imaging::PlayedFrames(tag)) FUZZ_CHECK(f < sheet.frames.size());
    for (bool trueColour : {false, true}) {
        imaging::FramePicture picture;
        picture.trueColour = trueColour;
        if (trueColour) picture.colour = imaging::TrueColourImage(16, 16);
        else picture.indexed = imaging::IndexedImage(16, 16, 3);
        for (std::uint32_t f = 0; f < sheet.frames.size() && f < 16; ++f) {
            try {
                const imaging::FramePicture frame = imaging::CutSheetFrame(sheet, picture, f, "fuzz.json");
                FUZZ_CHECK(frame.width() == sheet.frames[f].sourceWidth);
                FUZZ_CHECK(frame.height() == sheet.frames[f].sourceHeight);
            } catch (const ToolError& e) {
                FUZZ_CHECK(!e.text().empty());
                FUZZ_CHECK(e.detail() == "fuzz.json");
            }
        }
    }
    return 0;
}
