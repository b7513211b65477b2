#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace spriteloom::testing {

// A small writer of layered animation files (.aseprite), for tests: the documented header,
// frames and chunks, with the layers, the palette and the tags in the first frame. Compressed
// cels are zlib streams of stored (uncompressed) deflate blocks, which any inflater reads.
struct AseLayer {
    std::string name;
    std::uint16_t flags = 1;  // 1 visible, 8 background, 64 reference
    std::uint16_t type = 0;   // 0 image, 1 group, 2 tilemap
    std::uint16_t childLevel = 0;
    std::uint16_t blendMode = 0;
    std::uint8_t opacity = 255;
};

struct AseCel {
    std::uint16_t layer = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint8_t opacity = 255;
    std::uint16_t type = 2;  // 0 raw, 1 linked, 2 compressed
    std::int16_t zIndex = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height pixels of the file's depth
    std::vector<std::uint8_t> packed;  // type 2: the stream written instead of StoredZlib(pixels)
    std::uint16_t linkedFrame = 0;
};

struct AseTag {
    std::uint16_t from = 0;
    std::uint16_t to = 0;
    std::uint8_t direction = 0;  // 0 forward, 1 reverse, 2 ping-pong, 3 ping-pong reverse
    std::string name;
};

struct AseDocument {
    std::uint16_t width = 4;
    std::uint16_t height = 4;
    std::uint16_t depth = 8;     // 8 indexed, 16 greyscale, 32 RGBA
    std::uint32_t flags = 1;     // 1: layer opacity is valid
    std::uint8_t transparentIndex = 0;
    std::vector<std::array<std::uint8_t, 4>> palette;  // red, green, blue, alpha
    bool oldPalette = false;     // the palette as an old chunk (0x0004) instead of 0x2019
    bool extras = false;         // user data, a slice and a colour profile besides
    bool oldChunkCount = false;  // the chunk count in the old 16-bit field only
    std::vector<AseLayer> layers;
    std::vector<std::vector<AseCel>> frames;
    std::vector<AseTag> tags;
};

std::vector<std::uint8_t> AsepriteBytes(const AseDocument& document);

// A zlib stream of `bytes` in stored deflate blocks.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& bytes);

}  // namespace spriteloom::testing
