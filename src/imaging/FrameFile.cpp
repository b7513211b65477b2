#include "imaging/FrameFile.h"

#include <algorithm>

#include "imaging/BmpFile.h"
#include "imaging/PaletteMapping.h"
#include "imaging/PngFile.h"
#include "imaging/TrueColourBmp.h"
#include "model/FileIo.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

// Enough for the signature of either kind, a BMP's file and information headers and its masks.
constexpr std::size_t kHeadBytes = 14 + 124 + 16;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

enum class Kind { Png, TrueColourBmp, IndexedBmp };

Kind KindOf(std::span<const std::uint8_t> head, const std::string& path) {
    if (HasPngSignature(head)) return Kind::Png;
    if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') return IsTrueColourBmp(head) ? Kind::TrueColourBmp : Kind::IndexedBmp;
    return HasPngEnding(path) ? Kind::Png : Kind::IndexedBmp;
}

}  // namespace

// Declared with the PNG reader, and defined here, where a frame file's kind is told, so that a
// build with libpng and one without it know a PNG file by the same bytes.
bool HasPngSignature(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof kPngSignature &&
           std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin());
}

bool HasPngEnding(const std::string& path) {
    if (path.size() < 4 || path[path.size() - 4] != '.') return false;
    for (std::size_t i = 0; i < 3; ++i) {
        char c = path[path.size() - 3 + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != "png"[i]) return false;
    }
    return true;
}

FramePicture DecodeFramePicture(std::span<const std::uint8_t> bytes, const std::string& path) {
    switch (KindOf(bytes, path)) {
        case Kind::Png: return DecodePng(bytes, path);
        case Kind::TrueColourBmp: {
            FramePicture picture;
            picture.trueColour = true;
            picture.colour = DecodeTrueColourBmp(bytes, path);
            return picture;
        }
        case Kind::IndexedBmp: break;
    }
    FramePicture picture;
    picture.indexed = DecodeBmp(bytes, path);
    return picture;
}

FramePicture ReadFramePicture(const std::filesystem::path& path) {
    const std::string name = path.string();
    const std::vector<std::uint8_t> head = ReadFilePrefix(path, kHeadBytes);
    switch (KindOf(head, name)) {
        case Kind::Png: return DecodePng(ReadWholeFile(path), name);
        case Kind::TrueColourBmp: {
            // Only the bytes the head says the picture needs.
            const std::uint64_t needed = TrueColourBmpBytes(head, name);
            FramePicture picture;
            picture.trueColour = true;
            picture.colour = DecodeTrueColourBmp(ReadFilePrefix(path, static_cast<std::size_t>(needed)), name);
            return picture;
        }
        case Kind::IndexedBmp: break;
    }
    FramePicture picture;
    picture.indexed = ReadBmpFrame(path);
    return picture;
}

model::FrameSize ReadFrameSize(const std::filesystem::path& path) {
    const std::string name = path.string();
    const std::vector<std::uint8_t> head = ReadFilePrefix(path, kHeadBytes);
    switch (KindOf(head, name)) {
        case Kind::Png: return PngSize(head, name);
        case Kind::TrueColourBmp: return TrueColourBmpSize(head, name);
        case Kind::IndexedBmp: break;
    }
    return ReadBmpSize(path);
}

FrameHead ReadFrameHead(const std::filesystem::path& path) {
    const std::string name = path.string();
    ReadOnlyFile file(path);
    std::uint8_t bytes[kHeadBytes];
    const std::span<const std::uint8_t> head(bytes, file.ReadAt(0, bytes, kHeadBytes));
    FrameHead out;
    out.fileBytes = file.size();
    switch (KindOf(head, name)) {
        case Kind::Png: {
            const model::FrameSize size = PngSize(head, name);
            out.width = size.width;
            out.height = size.height;
            // IHDR's colour type: 3 is a palette; grey, RGB and their alpha forms are true colour.
            out.trueColour = head.size() > 25 && head[25] != 3;
            return out;
        }
        case Kind::TrueColourBmp: {
            const model::FrameSize size = TrueColourBmpSize(head, name);
            out.width = size.width;
            out.height = size.height;
            out.trueColour = true;
            out.fileBytes = std::min(out.fileBytes, TrueColourBmpBytes(head, name));
            return out;
        }
        case Kind::IndexedBmp: break;
    }
    const BmpInfo info = ParseBmpHead(head, name);
    out.width = info.width;
    out.height = info.height;
    out.fileBytes = std::min(out.fileBytes, BmpBytesNeeded(info));
    return out;
}

std::optional<BmpPalette> ReadFramePalette(const std::filesystem::path& path) {
    const std::string name = path.string();
    const std::vector<std::uint8_t> head = ReadFilePrefix(path, kHeadBytes);
    switch (KindOf(head, name)) {
        case Kind::Png: return PngPalette(ReadWholeFile(path), name);
        case Kind::TrueColourBmp: TrueColourBmpBytes(head, name); return std::nullopt;
        case Kind::IndexedBmp: break;
    }
    return ReadBmpPalette(path);
}

IndexedImage ToIndexedFrame(FramePicture picture, const std::string& path, const ColourMapping& mapping,
                            std::uint64_t* nearestPixels, std::uint64_t* softPixels) {
    if (nearestPixels) *nearestPixels = 0;
    if (softPixels) *softPixels = 0;
    if (!picture.trueColour) return std::move(picture.indexed);
    MappedFrame mapped = MapOntoPalette(picture.colour, mapping.palette, mapping.nearest, path, mapping.alphaThreshold);
    if (nearestPixels) *nearestPixels = mapped.nearestPixels;
    if (softPixels) *softPixels = mapped.softPixels;
    return std::move(mapped.image);
}

IndexedImage DecodeFrameImage(std::span<const std::uint8_t> bytes, const std::string& path,
                              const ColourMapping& mapping, std::uint64_t* nearestPixels, std::uint64_t* softPixels) {
    return ToIndexedFrame(DecodeFramePicture(bytes, path), path, mapping, nearestPixels, softPixels);
}

void DecodeFrameImage(std::span<const std::uint8_t> bytes, const std::string& path, const ColourMapping& mapping,
                      std::uint64_t* nearestPixels, IndexedImage& into, std::uint64_t* softPixels) {
    if (KindOf(bytes, path) == Kind::IndexedBmp) {
        if (nearestPixels) *nearestPixels = 0;
        if (softPixels) *softPixels = 0;
        DecodeBmp(bytes, path, into);
        return;
    }
    into = DecodeFrameImage(bytes, path, mapping, nearestPixels, softPixels);
}

IndexedImage ReadFrameImage(const std::filesystem::path& path, const ColourMapping& mapping,
                            std::uint64_t* nearestPixels, std::uint64_t* softPixels) {
    return ToIndexedFrame(ReadFramePicture(path), path.string(), mapping, nearestPixels, softPixels);
}

}  // namespace spriteloom::imaging
