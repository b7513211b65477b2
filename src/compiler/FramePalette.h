#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/FramePicture.h"

namespace spriteloom::compiler {

// The DEF palette of a list whose first frame is true colour: built from the true-colour frames
// of the whole list (PaletteBuilder), the first frame (already read from `firstPath`) and then
// every one of `others` in list order; indexed frames among them add nothing. Raises ToolError
// for a frame that cannot be read and for more than 248 distinct colours. The colours of
// partly transparent pixels count as the alpha threshold makes them (MapOntoPalette).
imaging::BmpPalette PaletteFromTrueColourFrames(const imaging::TrueColourImage& first, const std::string& firstPath,
                                                const std::vector<std::filesystem::path>& others,
                                                int alphaThreshold = 0);

}  // namespace spriteloom::compiler
