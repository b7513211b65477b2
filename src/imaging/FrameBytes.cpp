#include "imaging/FrameBytes.h"

#include <algorithm>

#include "imaging/BmpFile.h"
#include "imaging/FrameFileContainers.h"
#include "imaging/FrameReference.h"
#include "imaging/TrueColourBmp.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

// The first read takes this much at least (or what the buffer already has room for): a whole
// frame of the usual sizes in one read.
constexpr std::size_t kFirstRead = std::size_t{1} << 20;
// Files that are no BMP whose head gives its size are read whole up to this size; no frame
// needs more (the pixels of one frame stay below 256 MiB).
constexpr std::uint64_t kWholeFileLimit = MaxFramePixelBytes * 4 + (std::uint64_t{1} << 20);

// How far a file needs reading, from its first bytes: a BMP as far as its head says, any other
// file whole. A head that is refused is refused again when the bytes are decoded.
std::uint64_t BytesNeeded(std::span<const std::uint8_t> head, std::uint64_t size, const std::string& path) {
    std::uint64_t need = std::min(size, kWholeFileLimit);
    if (head.size() < BmpHeadBytes || head[0] != 'B' || head[1] != 'M') return need;
    try {
        need = IsTrueColourBmp(head) ? TrueColourBmpBytes(head, path) : BmpBytesNeeded(ParseBmpHead(head, path));
    } catch (const ToolError&) {
    }
    return std::min(size, need);
}

}  // namespace

std::span<const std::uint8_t> ReadFrameFile(const std::filesystem::path& path, PageBuffer& buffer) {
    // A frame inside another file (imaging/FrameReference): that file, read and parsed once
    // for all the frames that this thread and the others read from it.
    if (const std::optional<OpenedReference> reference = OpenFrameReference(path)) {
        buffer.Clear();
        return reference->container->bytes();
    }
    ReadOnlyFile file(path);
    const std::uint64_t size = file.size();
    const auto first = static_cast<std::size_t>(std::min<std::uint64_t>(size, std::max(buffer.capacity(), kFirstRead)));
    buffer.ReserveEmpty(first);
    std::size_t got = file.ReadAt(0, buffer.data(), first);
    buffer.Resize(got);
    if (got < first || got == size) return buffer.bytes();  // the whole file (or all it still has)

    const std::uint64_t need = BytesNeeded(buffer.bytes(), size, path.string());
    if (need > got) {
        buffer.Resize(static_cast<std::size_t>(need));
        got += file.ReadAt(got, buffer.data() + got, static_cast<std::size_t>(need) - got);
        buffer.Resize(got);
    }
    return buffer.bytes();
}

void ReservePixels(IndexedImage& picture, std::size_t count) {
    if (count <= picture.pixels.capacity()) return;
    constexpr std::size_t kLarge = std::size_t{4} << 20;
    if (count < kLarge) {
        picture.pixels.reserve(count);
        return;
    }
    // The fresh storage is advised before its first byte is written.
    std::vector<std::uint8_t> fresh;
    fresh.reserve(count);
    file_io::AdviseHugePages(fresh.data(), count);
    fresh.assign(picture.pixels.begin(), picture.pixels.end());
    picture.pixels = std::move(fresh);
}

}  // namespace spriteloom::imaging
