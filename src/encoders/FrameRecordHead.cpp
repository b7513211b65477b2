#include "encoders/FrameRecordHead.h"

#include <ostream>

namespace spriteloom::encoders {

namespace {
void Put32(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}
std::uint32_t Get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
}  // namespace

void WriteHead(std::uint8_t* at, const FrameRecordHead& h) {
    Put32(at + 0, h.dataSize);
    Put32(at + 4, h.encodingType);
    Put32(at + 8, h.fullWidth);
    Put32(at + 12, h.fullHeight);
    Put32(at + 16, h.width);
    Put32(at + 20, h.height);
    Put32(at + 24, static_cast<std::uint32_t>(h.leftMargin));
    Put32(at + 28, static_cast<std::uint32_t>(h.topMargin));
}

void AppendHead(std::vector<std::uint8_t>& out, const FrameRecordHead& head) {
    std::size_t at = out.size();
    out.resize(at + FrameRecordHeadSize);
    WriteHead(out.data() + at, head);
}

FrameRecordHead ReadHead(const std::uint8_t* at) {
    FrameRecordHead h;
    h.dataSize = Get32(at + 0);
    h.encodingType = Get32(at + 4);
    h.fullWidth = Get32(at + 8);
    h.fullHeight = Get32(at + 12);
    h.width = Get32(at + 16);
    h.height = Get32(at + 20);
    h.leftMargin = static_cast<std::int32_t>(Get32(at + 24));
    h.topMargin = static_cast<std::int32_t>(Get32(at + 28));
    return h;
}

std::ostream& operator<<(std::ostream& out, const FrameRecordHead& h) {
    return out << "dataSize " << h.dataSize << ", type " << h.encodingType << ", canvas " << h.fullWidth << " x "
               << h.fullHeight << ", area " << h.width << " x " << h.height << " at " << h.leftMargin << ", "
               << h.topMargin;
}

}  // namespace spriteloom::encoders
