#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/FrameSource.h"
#include "imaging/FramePicture.h"

namespace spriteloom::compiler {

// The DEF palette of a list whose first frame is true colour: built from the true-colour frames
// of the whole list (PaletteBuilder), the first frame (already read from `firstPath`) and then
// every one of `others` in list order; indexed files among them add nothing, a DEF frame adds its
// colours (SourceColours). Raises ToolError
// for a frame that cannot be read and for more than 248 distinct colours. The colours of
// partly transparent pixels count as the alpha threshold makes them (MapOntoPalette).
imaging::BmpPalette PaletteFromTrueColourFrames(const imaging::TrueColourImage& first, const std::string& firstPath,
                                                const std::vector<FrameInput>& others,
                                                int alphaThreshold = 0);

}  // namespace spriteloom::compiler
