#pragma once

#include <cstdint>

#include "imaging/IndexedImage.h"
#include "model/Prompter.h"
#include "model/Workspace.h"

namespace spriteloom::compiler {

// The sum of all 1024 bytes of a BMP palette (reserved bytes included): 0 to 261,120.
std::uint32_t PaletteSum(const imaging::BmpPalette& palette);

// "Check For SolidColor": compares the palette sum of every frame with the first entry's and
// shows "Wrong palette in N Frame" (caption "Atantion!", N the 1-based list position, the file
// as the detail, separators counted) for each frame whose sum differs by more than 1024, in list
// order.
// Returns true when at least one frame was reported. Frames of any kind are read (BMP, PNG):
// true-colour frames have no palette and are never reported; when the first entry is one, the
// reference is the palette a compile builds from the list's true-colour frames. Frame paths
// resolve against the working folder; a frame that cannot be read raises ToolError.
bool SolidColorCheck(const model::Workspace& workspace, Prompter& prompter);

// The same against a reference palette already read: the one of the compile's plan
// (ReadRunPalette), so that the check reads no frame whole.
bool SolidColorCheck(const model::Workspace& workspace, const imaging::BmpPalette& first, Prompter& prompter);

}  // namespace spriteloom::compiler
