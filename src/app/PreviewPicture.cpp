/*
 * Turns decoded frames into QImages for the preview. The loaders pick a reader by file extension
 * or by frame source, then hand whichever picture it filled, true-colour or indexed, to the
 * matching ToQImage. Each conversion copies the pixels, so the result does not depend on the
 * frame's lifetime.
 */
#include "app/PreviewPicture.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "compiler/FrameSource.h"
#include "imaging/FrameFile.h"
#include "model/ToolError.h"

namespace spriteloom::app {

QImage ToQImage(const imaging::IndexedImage& frame) {
    QImage picture(frame.width, frame.height, QImage::Format_Indexed8);
    QList<QRgb> colours(256);
    for (int i = 0; i < 256; ++i) {
        const auto* entry = frame.palette.data() + 4 * i;  // blue, green, red, reserved
        colours[i] = qRgb(entry[2], entry[1], entry[0]);
    }
    picture.setColorTable(colours);
    for (int y = 0; y < frame.height; ++y) {
        auto row = frame.row(y);
        // Copied row by row because QImage pads its scan lines to four bytes: a frame 5 pixels
        // wide has lines of 8.
        std::memcpy(picture.scanLine(y), row.data(), row.size());
    }
    return picture;
}

QImage LoadPreviewPicture(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::string lower = extension;
    // Taking unsigned char matters, as std::tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower != ".bmp" && lower != ".png") {
        // The message shows the extension as typed but without its dot, which the text supplies:
        // "a.TGA" gives "(.TGA)", a name without extension "(.)".
        std::string shown = extension.empty() ? std::string() : extension.substr(1);
        throw ToolError("Unknown picture file extension (." + shown + ")", path.string());
    }
    const imaging::FramePicture picture = imaging::ReadFramePicture(path);
    return picture.trueColour ? ToQImage(picture.colour) : ToQImage(picture.indexed);
}

QImage LoadPreviewPicture(const std::filesystem::path& path, const model::FrameSource& source) {
    // Only plain files go through the extension check.
    if (source.IsFile()) return LoadPreviewPicture(path);
    const imaging::FramePicture picture = compiler::ReadSourcePicture({path, source});
    return picture.trueColour ? ToQImage(picture.colour) : ToQImage(picture.indexed);
}

QImage ToQImage(const imaging::TrueColourImage& frame) {
    QImage picture(frame.width, frame.height, QImage::Format_RGBA8888);
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(picture.scanLine(y), frame.at(0, y), 4 * static_cast<std::size_t>(frame.width));
    return picture;
}

}  // namespace spriteloom::app
