#include "compiler/FramePalette.h"

#include "imaging/FrameFile.h"
#include "imaging/PaletteBuilder.h"

namespace spriteloom::compiler {

imaging::BmpPalette PaletteFromTrueColourFrames(const imaging::TrueColourImage& first, const std::string& firstPath,
                                                const std::vector<std::filesystem::path>& others,
                                                int alphaThreshold) {
    imaging::PaletteBuilder builder;
    builder.Add(first, firstPath, alphaThreshold);
    for (const std::filesystem::path& path : others) {
        const imaging::FramePicture picture = imaging::ReadFramePicture(path);
        if (picture.trueColour) builder.Add(picture.colour, path.string(), alphaThreshold);
    }
    return builder.Palette();
}

}  // namespace spriteloom::compiler
