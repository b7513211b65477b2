/*
 * Converts a frame record head between its struct and eight consecutive 4-byte little-endian
 * fields. WriteHead and ReadHead must keep the same field order and offsets, since one reads what
 * the other writes.
 */
#include "encoders/FrameRecordHead.h"
#include "model/LittleEndian.h"

#include <ostream>

namespace spriteloom::encoders {

using model::GetLe32;
using model::PutLe32;

void WriteHead(std::uint8_t* at, const FrameRecordHead& h) {
    PutLe32(at + 0, h.dataSize);
    PutLe32(at + 4, h.encodingType);
    PutLe32(at + 8, h.fullWidth);
    PutLe32(at + 12, h.fullHeight);
    PutLe32(at + 16, h.width);
    PutLe32(at + 20, h.height);
    // A negative margin is stored as its 32-bit pattern: -3 becomes FD FF FF FF, and the cast in
    // ReadHead restores it.
    PutLe32(at + 24, static_cast<std::uint32_t>(h.leftMargin));
    PutLe32(at + 28, static_cast<std::uint32_t>(h.topMargin));
}

void AppendHead(std::vector<std::uint8_t>& out, const FrameRecordHead& head) {
    std::size_t at = out.size();
    // Growing may move the storage, so the write address is formed from data() only afterwards.
    out.resize(at + FrameRecordHeadSize);
    WriteHead(out.data() + at, head);
}

// Needs 32 readable bytes at the pointer; CheckHead tests the record's length before calling.
FrameRecordHead ReadHead(const std::uint8_t* at) {
    FrameRecordHead h;
    h.dataSize = GetLe32(at + 0);
    h.encodingType = GetLe32(at + 4);
    h.fullWidth = GetLe32(at + 8);
    h.fullHeight = GetLe32(at + 12);
    h.width = GetLe32(at + 16);
    h.height = GetLe32(at + 20);
    h.leftMargin = static_cast<std::int32_t>(GetLe32(at + 24));
    h.topMargin = static_cast<std::int32_t>(GetLe32(at + 28));
    return h;
}

std::ostream& operator<<(std::ostream& out, const FrameRecordHead& h) {
    return out << "dataSize " << h.dataSize << ", type " << h.encodingType << ", canvas " << h.fullWidth << " x "
               << h.fullHeight << ", area " << h.width << " x " << h.height << " at " << h.leftMargin << ", "
               << h.topMargin;
}

}  // namespace spriteloom::encoders
