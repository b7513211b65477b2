#pragma once

#include <QImage>
#include <filesystem>

#include "imaging/FramePicture.h"
#include "imaging/IndexedImage.h"
#include "model/FrameList.h"

namespace spriteloom::app {

// An 8-bit frame as a Qt picture with its palette as the colour table.
QImage ToQImage(const imaging::IndexedImage& frame);

// A true-colour frame as a Qt picture, alpha included.
QImage ToQImage(const imaging::TrueColourImage& frame);

// The preview's picture loader. It goes by the file's extension: BMP and PNG files (any case)
// are read anew from disk with the frame reader (true-colour ones shown as they are, not put
// onto a palette); any other extension raises "Unknown picture file extension (.%s)". Read
// failures raise the reader's ToolError.
QImage LoadPreviewPicture(const std::filesystem::path& path);
// The same for a list entry whose picture is a frame of a DEF or flipped (compiler/FrameSource:
// the DEF's frame in its palette, turned as the source asks); a plain file as above.
QImage LoadPreviewPicture(const std::filesystem::path& path, const model::FrameSource& source);

}  // namespace spriteloom::app
