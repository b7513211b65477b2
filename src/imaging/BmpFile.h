#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "imaging/IndexedImage.h"
#include "model/FrameSize.h"

namespace spriteloom::imaging {

// Limits of a frame: the width and height fit the game's 16-bit row counters, and the pixels
// of one frame stay below 256 MiB.
inline constexpr std::uint32_t MaxFrameWidth = 65532;
inline constexpr std::uint32_t MaxFrameHeight = 65535;
inline constexpr std::uint64_t MaxFramePixelBytes = 256ull * 1024 * 1024;

// The most bytes ParseBmpHead looks at: the file header and the largest information header.
inline constexpr std::size_t BmpHeadBytes = 14 + 124;

// What the head of an 8-bit BMP says, after it has been checked.
struct BmpInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;            // rows stored top row first (negative height)
    std::uint32_t headerSize = 0;    // information header size: 40, 52, 56, 108 or 124
    std::uint32_t colours = 256;     // palette entries stored in the file
    std::uint32_t pixelOffset = 0;   // where the pixel rows start
    std::uint32_t stride = 0;        // bytes per stored row
};

// Checks the head of an 8-bit uncompressed BMP held in `bytes` (at least the file header and
// the information header). Raises ToolError naming `path` and the reason: no "BM" signature,
// an unknown header size, a bit count other than 8, any compression, a size over the limits, or
// a head cut short ("Read beyond end of file").
BmpInfo ParseBmpHead(std::span<const std::uint8_t> bytes, const std::string& path);

// Decodes a whole BMP file held in memory. The palette has 256 entries; entries the file does
// not store are black. Raises ToolError naming `path` when the palette or the pixel rows do not
// fit in the file ("Read beyond end of file") or the head is refused.
IndexedImage DecodeBmp(std::span<const std::uint8_t> bytes, const std::string& path);

// The same into `into`, whose storage is reused when it has room (a compile decodes every frame
// of a thread into one picture).
void DecodeBmp(std::span<const std::uint8_t> bytes, const std::string& path, IndexedImage& into);

// How many bytes from the start of the file a BMP with this head needs: its palette and its
// pixel rows. Bytes after them are never used.
std::uint64_t BmpBytesNeeded(const BmpInfo& info);

// Reads and decodes a frame file (opened for reading only).
IndexedImage ReadBmpFrame(const std::filesystem::path& path);

using FrameSize = model::FrameSize;

// Reads only the head of a frame file: its width and height.
FrameSize ReadBmpSize(const std::filesystem::path& path);

// Reads only the head and palette of a frame file.
BmpPalette ReadBmpPalette(const std::filesystem::path& path);

// Encodes a picture as a BMP in the standard layout: 14-byte file header, 40-byte information
// header, 256 palette entries, rows bottom-up from offset 1078, each padded to a multiple of 4.
std::vector<std::uint8_t> EncodeBmp(const IndexedImage& image);

}  // namespace spriteloom::imaging
