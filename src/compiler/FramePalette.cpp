/*
 * Feeds one palette builder the first picture, already decoded by the caller, then the colours of
 * each later frame, read one at a time.
 */
#include "compiler/FramePalette.h"

#include "imaging/FrameFile.h"
#include "imaging/PaletteBuilder.h"

namespace spriteloom::compiler {

imaging::BmpPalette PaletteFromTrueColourFrames(const imaging::TrueColourImage& first, const std::string& firstPath,
                                                const std::vector<FrameInput>& others,
                                                int alphaThreshold) {
    imaging::PaletteBuilder builder;
    builder.Add(first, firstPath, alphaThreshold);
    // Shared by all reads in the loop, so a DEF opened for one frame can stay open for later ones.
    DefReaders readers;
    for (const FrameInput& frame : others) {
        if (const std::optional<imaging::TrueColourImage> colours =
                SourceColours(frame, ReadSourcePicture(frame, &readers)))
            builder.Add(*colours, frame.file.string(), alphaThreshold);
    }
    return builder.Palette();
}

}  // namespace spriteloom::compiler
