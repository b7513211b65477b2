#pragma once

#include <string>

#include "imaging/FrameFile.h"
#include "model/FileIo.h"

namespace spriteloom::imaging {

// The head of a plain frame file (a BMP or a PNG, chosen by its first bytes as DecodeFramePicture
// chooses) read from a file already open, so that its pixels can be read later from the same
// open file: what ReadFrameHead gives for it, the identity as the file was opened included.
// Raises ToolError naming `path` as the readers do for a head they refuse.
FrameHead ReadOpenFrameHead(ReadOnlyFile& file, const std::string& path);

}  // namespace spriteloom::imaging
