/*
 * Builds frame records by joining a head to its data; SharedRowRecord makes the data itself, a
 * table of row offsets and one run-length row, and passes it through the other two functions.
 */
#include "support/DefRecords.h"

#include <algorithm>

#include "model/LittleEndian.h"

namespace spriteloom::testing {

encoders::FrameRecordHead RecordHead(std::uint32_t type, std::uint32_t fullWidth, std::uint32_t fullHeight,
                                     std::uint32_t width, std::uint32_t height, std::int32_t left, std::int32_t top) {
    encoders::FrameRecordHead head;
    head.encodingType = type;
    head.fullWidth = fullWidth;
    head.fullHeight = fullHeight;
    head.width = width;
    head.height = height;
    head.leftMargin = left;
    head.topMargin = top;
    return head;
}

// The head is a copy, so any dataSize the caller had set is replaced there only.
std::vector<std::uint8_t> FrameRecord(encoders::FrameRecordHead head, const std::vector<std::uint8_t>& data) {
    head.dataSize = static_cast<std::uint32_t>(data.size());
    std::vector<std::uint8_t> out;
    encoders::AppendHead(out, head);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> SharedRowRecord(std::uint32_t fullWidth, std::uint32_t fullHeight, std::uint32_t width,
                                          std::uint32_t rows, std::uint8_t index, std::int32_t left, std::int32_t top) {
    std::vector<std::uint8_t> row;
    // A run stores its length less one in a byte, so it covers at most 256 pixels: width 600 gives
    // runs of 256, 256 and 88, stored as 255, 255 and 87.
    for (std::uint32_t rest = width; rest > 0;) {
        const std::uint32_t n = std::min<std::uint32_t>(rest, 256);
        row.push_back(index);
        row.push_back(static_cast<std::uint8_t>(n - 1));
        rest -= n;
    }
    std::vector<std::uint8_t> data;
    // Offsets count from the start of the table, so each one equals the table's size: 3 rows give
    // 12 three times.
    for (std::uint32_t y = 0; y < rows; ++y) model::AppendLe32(data, 4 * rows);
    data.insert(data.end(), row.begin(), row.end());
    return FrameRecord(RecordHead(1, fullWidth, fullHeight, width, rows, left, top), data);
}

}  // namespace spriteloom::testing
