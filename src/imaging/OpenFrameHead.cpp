#include "imaging/OpenFrameHead.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "imaging/BmpFile.h"
#include "imaging/PngFile.h"
#include "imaging/TrueColourBmp.h"

namespace spriteloom::imaging {

namespace {

// Enough for the signature of either kind, a BMP's file and information headers and its masks.
constexpr std::size_t kHeadBytes = BmpHeadBytes + 16;

}  // namespace

FrameHead ReadOpenFrameHead(ReadOnlyFile& file, const std::string& path) {
    std::uint8_t bytes[kHeadBytes];
    const std::span<const std::uint8_t> head(bytes, file.ReadAt(0, bytes, kHeadBytes));
    FrameHead out;
    out.fileBytes = file.size();
    out.identity = file.identity();
    const bool bmp = head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
    if (HasPngSignature(head) || (!bmp && HasPngEnding(path))) {
        const model::FrameSize size = PngSize(head, path);
        out.width = size.width;
        out.height = size.height;
        // IHDR's colour type: 3 is a palette; grey, RGB and their alpha forms are true colour.
        out.trueColour = head.size() > 25 && head[25] != 3;
        return out;
    }
    if (bmp && IsTrueColourBmp(head)) {
        const model::FrameSize size = TrueColourBmpSize(head, path);
        out.width = size.width;
        out.height = size.height;
        out.trueColour = true;
        out.fileBytes = std::min(out.fileBytes, TrueColourBmpBytes(head, path));
        return out;
    }
    const BmpInfo info = ParseBmpHead(head, path);
    out.width = info.width;
    out.height = info.height;
    out.fileBytes = std::min(out.fileBytes, BmpBytesNeeded(info));
    return out;
}

}  // namespace spriteloom::imaging
