#include "encoders/ConverFileBMPtoPCX1.h"

#include <algorithm>
#include <string>

#include "encoders/ByteScan.h"
#include "encoders/CompactRuns.h"
#include "encoders/FindOpaqueBounds.h"
#include "encoders/FrameRecordHead.h"
#include "imaging/BmpFile.h"
#include "imaging/CreatureShadow.h"
#include "imaging/SizePicture.h"
#include "model/LittleEndian.h"

namespace spriteloom::encoders {

namespace {

// The opaque box as a type-1 record stores it. The transparent row that the box takes in below
// the figure is left out where it would lie just past the canvas (a picture taller than the
// first frame whose figure ends on the canvas's last row): the record then stays on its canvas.
OpaqueBounds StoredBox(const imaging::IndexedImage& picture, const FrameOptions& options) {
    OpaqueBounds box = FindOpaqueBounds(picture, 0);
    const int canvasHeight = options.firstFrameHeight;
    // The bottom test comes first so that the row is read only when the box reaches it, and the
    // top test leaves at least one row. With a canvas of 100 rows and a figure ending on row 99,
    // bottom is 101; if row 100 is all index 0, bottom becomes 100.
    if (box.bottom == canvasHeight + 1 && box.top < canvasHeight &&
        scan::CountEqual(picture.row(canvasHeight).data(), static_cast<std::size_t>(picture.width), 0) ==
            static_cast<std::size_t>(picture.width)) {
        box.bottom = canvasHeight;
    }
    return box;
}

void EncodePrepared(const imaging::IndexedImage& picture, const FrameOptions& options, PageBuffer& out) {
    const OpaqueBounds box = StoredBox(picture, options);
    const auto width = static_cast<std::size_t>(box.right - box.left);
    const auto height = static_cast<std::size_t>(box.bottom - box.top);
    const std::size_t tableAt = FrameRecordHeadSize;
    const std::size_t dataAt = tableAt + 4 * height;

    // Room for the worst case of the whole picture, so that the record is coded in place and
    // never moved, and a buffer kept for frames of one size is allocated once; the pages the
    // rows do not reach are never touched.
    const auto pictureRows = static_cast<std::size_t>(picture.height);
    const std::size_t worst = tableAt + pictureRows * (4 + MaxType1RowBytes(static_cast<std::size_t>(picture.width)));
    out.ReserveEmpty(std::max(worst, dataAt + height * MaxType1RowBytes(width)));
    std::uint8_t* const record = out.data();
    std::size_t at = dataAt;
    for (std::size_t k = 0; k < height; ++k) {
        model::PutLe32(record + tableAt + 4 * k, static_cast<std::uint32_t>(at - tableAt));
        const std::uint8_t* row = picture.row(box.top + static_cast<int>(k)).data() + box.left;
        at += options.runs == RunCoding::Any ? CodeType1RowCompact({row, width}, record + at)
                                             : CodeType1Row({row, width}, record + at);
    }
    out.Resize(at);

    FrameRecordHead head;
    head.dataSize = static_cast<std::uint32_t>(at - tableAt);
    head.encodingType = 1;
    head.fullWidth = options.firstFrameWidth;
    head.fullHeight = options.firstFrameHeight;
    head.width = static_cast<std::uint32_t>(width);
    head.height = static_cast<std::uint32_t>(height);
    head.leftMargin = WrappingDifference(box.left, options.offsetX);
    head.topMargin = WrappingDifference(box.top, options.offsetY);
    WriteHead(record, head);
}

}  // namespace

bool Type1NeedsPreparation(const FrameOptions& options) {
    // The border needs both flags, as in PrepareType1FrameInPlace; the two tests must stay alike,
    // or a needed preparation would be skipped.
    return options.shadow || (options.lightBorder && options.marked) || options.fixedSize;
}

void PrepareType1FrameInPlace(imaging::IndexedImage& picture, const FrameOptions& options) {
    // Checked before anything is drawn, so a refused size leaves the picture unchanged.
    if (options.fixedSize) CheckFixedSizeFits(options);
    const bool border = options.lightBorder && options.marked;
    if (options.shadow || border) imaging::showdowCreture(picture, options.shadow, border);
    if (options.fixedSize) imaging::SizePicture(picture, options.fixedWidth, options.fixedHeight);
}

imaging::IndexedImage PrepareType1Frame(const imaging::IndexedImage& frame, const FrameOptions& options) {
    imaging::IndexedImage picture = frame;
    PrepareType1FrameInPlace(picture, options);
    return picture;
}

void ConverFileBMPtoPCX1Into(imaging::IndexedImage& frame, const FrameOptions& options, PageBuffer& record) {
    if (Type1NeedsPreparation(options)) PrepareType1FrameInPlace(frame, options);
    EncodePrepared(frame, options, record);
}

}  // namespace spriteloom::encoders
