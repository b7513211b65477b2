#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "imaging/FramePicture.h"
#include "model/FrameSize.h"

namespace spriteloom::imaging {

// Whether `head` (at least the file header and the first fields of the information header)
// starts a BMP of 24 or 32 bits per pixel.
bool IsTrueColourBmp(std::span<const std::uint8_t> head);

// How many bytes from the start of the file a 24/32-bit BMP needs (head, masks, pixel rows), as
// its head says; raises as DecodeTrueColourBmp for a head it refuses.
std::uint64_t TrueColourBmpBytes(std::span<const std::uint8_t> head, const std::string& path);

// Decodes a 24 or 32-bit uncompressed BMP (BI_RGB, or BI_BITFIELDS with 8-bit channel masks),
// bottom-up or top-down, with a header of 40, 52, 56, 108 or 124 bytes. 24-bit pixels are
// opaque. 32-bit pixels take their alpha from the alpha mask of a BI_BITFIELDS head (none:
// opaque); with BI_RGB the fourth byte is alpha unless it is 0 in every pixel, which marks a
// file that does not use it (the picture is then opaque); `fourthByte`, when given, is set to
// the rule that decided (FourthByte::None for any other layout). Raises ToolError naming `path` for
// any other layout or a file cut short ("Read beyond end of file").
// The width and height a 24/32-bit BMP's head gives, after the head's checks.
model::FrameSize TrueColourBmpSize(std::span<const std::uint8_t> head, const std::string& path);

TrueColourImage DecodeTrueColourBmp(std::span<const std::uint8_t> bytes, const std::string& path,
                                    FourthByte* fourthByte = nullptr);

}  // namespace spriteloom::imaging
