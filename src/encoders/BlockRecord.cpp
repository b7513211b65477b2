#include "encoders/BlockRecord.h"

#include <algorithm>
#include <string>

#include "encoders/FindOpaqueBounds.h"
#include "encoders/FrameRecordHead.h"
#include "model/LittleEndian.h"

namespace spriteloom::encoders {

namespace {

// Table entries and dataSize must stay below this.
constexpr std::size_t kOffsetLimit = 65536;

[[noreturn]] void RefuseTooLarge(std::uint32_t encodingType) {
    throw FrameRefused("The frame's offset table and block data reach 65,536 bytes, more than the 16-bit "
                       "block offsets of encoding type " +
                       std::to_string(encodingType) + " can address");
}

}  // namespace

void CheckBlockWidth(int width, std::uint32_t encodingType) {
    if (width % BlockPixels != 0) {
        throw FrameRefused("The frame is " + std::to_string(width) +
                           " pixels wide; encoding type " + std::to_string(encodingType) +
                           " codes whole blocks of 32 pixels and needs a width that is a multiple of 32");
    }
}

void EncodeBlockRecord(const imaging::IndexedImage& picture, const FrameOptions& options, std::uint32_t encodingType,
                       BlockCoder code, PageBuffer& out) {
    const OpaqueBounds box = FindOpaqueBounds(picture, 0);
    const auto blocksPerRow = static_cast<std::size_t>(picture.width / BlockPixels);
    const auto rows = static_cast<std::size_t>(box.bottom - box.top);
    const std::size_t blocks = blocksPerRow * rows;
    const std::size_t tableBytes = 2 * (blocks + 1);
    // Every block codes to one byte at least.
    if (tableBytes + blocks >= kOffsetLimit) RefuseTooLarge(encodingType);

    // Room for the worst case of any block record (the check after each block stops the coding
    // before that room can run out, since an accepted total stays below the limit), so that a
    // buffer kept for frame after frame is allocated once.
    out.ReserveEmpty(FrameRecordHeadSize + kOffsetLimit - 1 + MaxBlockBytes);
    std::uint8_t* const table = out.data() + FrameRecordHeadSize;
    std::uint8_t* const data = table + tableBytes;

    model::PutLe16(table, static_cast<std::uint32_t>(tableBytes));
    std::size_t used = 0;  // block data written so far
    std::size_t entry = 1;
    for (std::size_t k = 0; k < rows; ++k) {
        const std::uint8_t* row = picture.row(box.top + static_cast<int>(k)).data();
        for (std::size_t b = 0; b < blocksPerRow; ++b) {
            used += code(row + BlockPixels * b, data + used);
            if (tableBytes + used >= kOffsetLimit) RefuseTooLarge(encodingType);
            model::PutLe16(table + 2 * entry++, static_cast<std::uint32_t>(tableBytes + used));
        }
    }
    out.Resize(FrameRecordHeadSize + tableBytes + used);

    FrameRecordHead head;
    head.dataSize = static_cast<std::uint32_t>(tableBytes + used);
    head.encodingType = encodingType;
    head.fullWidth = static_cast<std::uint32_t>(picture.width);
    head.fullHeight = static_cast<std::uint32_t>(picture.height);
    head.width = static_cast<std::uint32_t>(picture.width);
    head.height = static_cast<std::uint32_t>(rows);
    head.leftMargin = WrappingDifference(0, options.offsetX);
    head.topMargin = WrappingDifference(box.top, options.offsetY);
    WriteHead(out.data(), head);
}

}  // namespace spriteloom::encoders
