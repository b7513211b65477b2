#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/FramePicture.h"
#include "model/FrameSize.h"

namespace spriteloom::imaging {

// The layered animation files of pixel-art editors (.aseprite, .ase): a 128-byte header, then
// frames of chunks (layers, cels, palettes, tags, and kinds that a frame's picture does not need:
// user data, slices, colour profiles, cel extras, masks, paths, external files, tilesets). All
// numbers little-endian.
//
// What a frame's picture is: the shown layers composed in layer order (a cel's z-index moves it
// as the format says), with the normal blend mode, each pixel weighed by its cel's opacity and
// its layer's (and its groups', when the header says their opacity is valid), on the file's
// canvas; cels reaching past the canvas are cropped to it. A layer is shown when it and every
// group above it is visible, none of their names starts with "_", and it is no reference layer.
//  - indexed files give an indexed picture in the file's palette, with its transparent index
//    moved to index 0 (the two entries change places); on a background layer that index is
//    opaque. A pixel of partial opacity over another colour takes the palette's nearest entry;
//  - RGBA and greyscale files give a true-colour picture.
enum class AsepriteDirection : std::uint8_t { Forward = 0, Reverse = 1, PingPong = 2, PingPongReverse = 3 };

struct AsepriteTag {
    std::uint32_t from = 0;  // 0-based frames, from <= to
    std::uint32_t to = 0;
    AsepriteDirection direction = AsepriteDirection::Forward;
    std::string name;
};

struct AsepriteLayer {
    std::uint16_t flags = 0;  // 1 visible, 8 background, 64 reference layer
    std::uint16_t type = 0;   // 0 image, 1 group, 2 tilemap
    std::uint16_t childLevel = 0;
    std::uint16_t blendMode = 0;
    std::uint8_t opacity = 255;
    std::string name;
    int parent = -1;     // the group this layer is in
    bool shown = false;  // composed into the pictures (see above)
    int opacityShown = 255;  // its opacity and its groups', as composed
};

struct AsepriteCel {
    std::uint16_t layer = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint8_t opacity = 255;
    std::uint16_t type = 0;  // 0 raw, 1 linked, 2 compressed
    std::int16_t zIndex = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t linkedFrame = 0;  // type 1: the frame whose cel on this layer it shows
    std::size_t data = 0;           // where its pixels start in the file, and how many bytes
    std::size_t dataBytes = 0;
    std::uint32_t chunk = 0;        // its chunk's number in its frame, 1-based, for messages
};

struct AsepriteFrame {
    std::vector<AsepriteCel> cels;
};

struct AsepriteFile {
    int width = 0;
    int height = 0;
    int depth = 8;  // bits per pixel: 8 indexed, 16 greyscale, 32 RGBA
    std::uint32_t flags = 0;
    std::uint8_t transparentIndex = 0;
    std::uint32_t colours = 256;
    std::vector<std::uint8_t> palette = std::vector<std::uint8_t>(4 * 256, 0);  // red, green, blue, alpha
    std::vector<AsepriteLayer> layers;
    std::vector<AsepriteFrame> frames;
    std::vector<AsepriteTag> tags;
};

// The smallest file: the header and one frame header.
inline constexpr std::size_t AsepriteHeadBytes = 128;

// Whether bytes start as a layered animation file (the header's magic number 0xA5E0).
bool HasAsepriteMagic(std::span<const std::uint8_t> bytes);

// The canvas size from the header alone. Raises as ParseAseprite does for the header.
model::FrameSize AsepriteSize(std::span<const std::uint8_t> head, const std::string& path);

// Reads the layout of a whole file without inflating its pixels: header, layers, palettes, tags
// and where every cel's pixels lie. Refuses, with a ToolError naming `path` as the detail and the
// frame and chunk in its text: a header or frame that is no such file's or is cut short, sizes
// that do not fit the file or a frame (checked before anything is allocated), a canvas past
// the frame limits, an unknown chunk kind or colour depth, a cel of a layer that does not exist
// or linked to a frame with no cel to show, a tag past the frames, and for a shown layer a blend
// mode other than normal (naming the layer) or tiles.
AsepriteFile ParseAseprite(std::span<const std::uint8_t> bytes, const std::string& path);

// The picture of frame `frame` (0-based) of a parsed file (`bytes` the same file's). Raises
// ToolError naming the frame and chunk for pixels that do not inflate to the cel's size.
FramePicture ComposeAsepriteFrame(const AsepriteFile& file, std::span<const std::uint8_t> bytes, std::uint32_t frame,
                                  const std::string& path);

// The palette of an indexed file's pictures, BMP order, its transparent entry at index 0.
BmpPalette AsepritePalette(const AsepriteFile& file);

// The frames of a tag in the order they are played once: forward, reverse, ping-pong (there and
// back without repeating the ends) or ping-pong from the end.
std::vector<std::uint32_t> PlayedFrames(const AsepriteTag& tag);

}  // namespace spriteloom::imaging
