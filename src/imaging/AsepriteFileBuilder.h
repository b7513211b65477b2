#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/IndexedImage.h"

namespace spriteloom::imaging {

// Writes a layered animation file (.aseprite) of indexed frames on one canvas, as imaging/
// AsepriteFile reads them: the header, then per frame its chunks; in the first frame the
// palette (a palette chunk of 256 entries, index 0 transparent), one image layer "frames" and
// the tags. Each frame is one cel trimmed to its pixels other than 0, compressed with zlib (raw
// in a build without it); a frame that repeats an earlier one is a linked cel.
class AsepriteFileBuilder {
public:
    AsepriteFileBuilder(int width, int height, const BmpPalette& palette);

    // A frame of the canvas's size; its palette is not read.
    void AddFrame(const IndexedImage& picture);
    // A frame that shows the picture of frame `earlier` (0-based) again.
    void AddRepeatedFrame(std::uint32_t earlier);
    // A forward tag over frames `from` to `to` (0-based).
    void AddTag(std::uint32_t from, std::uint32_t to, const std::string& name);

    std::uint32_t frames() const { return static_cast<std::uint32_t>(frames_.size()); }
    // The file. Raises ToolError when the file cannot hold it (more than 65535 frames or tags, a
    // tag name longer than 65535 bytes).
    std::vector<std::uint8_t> Bytes() const;

private:
    int width_;
    int height_;
    BmpPalette palette_;
    std::vector<std::vector<std::uint8_t>> frames_;  // each frame's chunks
    struct Tag {
        std::uint32_t from, to;
        std::string name;
    };
    std::vector<Tag> tags_;
    std::vector<std::uint32_t> linkTargets_;  // frame f: the frame whose cel it shows
};

}  // namespace spriteloom::imaging
