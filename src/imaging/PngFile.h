#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "imaging/FramePicture.h"
#include "model/FrameSize.h"

namespace spriteloom::imaging {

// The eight bytes every PNG file starts with.
bool HasPngSignature(std::span<const std::uint8_t> bytes);

// Decodes a whole PNG file held in memory, with libpng. Indexed files of 1, 2, 4 or 8 bits give
// their indices unchanged and their PLTE as the palette (entries it lacks are black; tRNS is not
// used). Every other kind gives a true-colour picture: grey becomes red = green = blue, 16-bit
// channels keep their high byte, a tRNS colour key becomes alpha 0, and files without alpha are
// opaque. Interlaced files are read whole. A damaged file (no PNG signature, a CRC error, a cut
// file, bad compressed data) raises ToolError "Damaged PNG file: <libpng's reason>" naming
// `path`; a picture over the frame limits is refused the same way as for BMP.
FramePicture DecodePng(std::span<const std::uint8_t> bytes, const std::string& path);

// The width and height from the IHDR chunk at the start of `head` (at least its first 24
// bytes), checked against the frame limits; no other chunk is read.
model::FrameSize PngSize(std::span<const std::uint8_t> head, const std::string& path);

// The palette of an indexed PNG (its PLTE, in BMP order, missing entries black), read without
// decoding the pixels; nothing for a true-colour PNG. Raises as DecodePng.
std::optional<BmpPalette> PngPalette(std::span<const std::uint8_t> bytes, const std::string& path);

// Encodes a picture as an 8-bit indexed PNG whose PLTE holds all 256 entries of its palette;
// the indices are stored unchanged.
std::vector<std::uint8_t> EncodePng(const IndexedImage& image);

}  // namespace spriteloom::imaging
