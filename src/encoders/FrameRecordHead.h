#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace spriteloom::encoders {

// The 32-byte head of a frame record: eight little-endian 32-bit fields. The margins are
// signed; they place the stored area on the frame canvas.
struct FrameRecordHead {
    std::uint32_t dataSize = 0;      // bytes after the head: offset table plus pixel data
    std::uint32_t encodingType = 0;  // 0 to 3
    std::uint32_t fullWidth = 0;     // the canvas
    std::uint32_t fullHeight = 0;
    std::uint32_t width = 0;         // the stored area
    std::uint32_t height = 0;
    std::int32_t leftMargin = 0;     // canvas column / row where the stored area begins
    std::int32_t topMargin = 0;

    bool operator==(const FrameRecordHead&) const = default;
};

inline constexpr std::size_t FrameRecordHeadSize = 32;

// A margin: the position of the stored area less an absolute offset, in 32 bits, wrapping
// around as the signed field it goes into does.
constexpr std::int32_t WrappingDifference(std::int32_t position, std::int32_t offset) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(position) - static_cast<std::uint32_t>(offset));
}

void WriteHead(std::uint8_t* at, const FrameRecordHead& head);
void AppendHead(std::vector<std::uint8_t>& out, const FrameRecordHead& head);
FrameRecordHead ReadHead(const std::uint8_t* at);

// "dataSize 13, type 1, canvas 20 x 20, area 1 x 2 at 5, 7", for test and log output.
std::ostream& operator<<(std::ostream& out, const FrameRecordHead& head);

}  // namespace spriteloom::encoders
