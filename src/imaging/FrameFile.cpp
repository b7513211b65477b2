/*
 * Tells what kind of file a frame is from its first bytes and hands it to the PNG, true-colour BMP
 * or indexed BMP reader. A path that names a frame inside another file is recognised first and
 * goes to that container instead. Separate entry points give the size, head, palette or whole
 * picture, so that a caller needing little of a plain file need not decode its pixels. A decoded
 * picture is either indexed or true colour; ToIndexedFrame turns both into an indexed image,
 * mapping true colour onto the given palette.
 */
#include "imaging/FrameFile.h"

#include <algorithm>

#include "imaging/AsepriteFile.h"
#include "imaging/BmpFile.h"
#include "imaging/FrameFileContainers.h"
#include "imaging/FrameReference.h"
#include "imaging/PaletteMapping.h"
#include "imaging/PngFile.h"
#include "imaging/SpriteSheet.h"
#include "imaging/TrueColourBmp.h"
#include "model/FileIo.h"
#include "model/LittleEndian.h"
#include "model/PathText.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

// Enough for the signature of either kind, a BMP's file and information headers and its masks.
constexpr std::size_t kHeadBytes = 14 + 124 + 16;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

enum class Kind { Png, TrueColourBmp, IndexedBmp };

// The content decides before the name: a PNG signature or a leading "BM" wins over the file's
// ending. Bytes with neither go to the PNG reader if the path ends in .png, else to the indexed
// BMP reader. An empty or very short head is accepted, as each look at the bytes checks the size
// first.
Kind KindOf(std::span<const std::uint8_t> head, const std::string& path) {
    if (HasPngSignature(head)) return Kind::Png;
    if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') return IsTrueColourBmp(head) ? Kind::TrueColourBmp : Kind::IndexedBmp;
    return HasPngEnding(path) ? Kind::Png : Kind::IndexedBmp;
}

// Declared early because DecodeReferencedFrame needs it for a sheet's picture. It takes no notice
// of frame references, so decoding a sheet cannot lead into another container.
FramePicture DecodeFileBytes(std::span<const std::uint8_t> bytes, const std::string& path);

// A view, not a copy: the bytes must outlive the text.
std::string_view TextOf(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A frame inside a layered animation file or a sprite sheet's JSON (imaging/FrameReference):
// `bytes` are the container's, parsed here; a sheet's picture is read as a plain frame file.
FramePicture DecodeReferencedFrame(std::span<const std::uint8_t> bytes, const FrameReference& reference,
                                   const std::string& path) {
    const std::string container = reference.container.string();
    // Frame numbers count from 1 in a reference and from 0 in the composing and cutting functions,
    // so frame 1 is passed as 0.
    if (HasAsepriteMagic(bytes))
        return ComposeAsepriteFrame(ParseAseprite(bytes, container), bytes, reference.number - 1, container);
    const SpriteSheet sheet = ParseSpriteSheet(TextOf(bytes), container);
    const std::filesystem::path image = SpriteSheetPicture(reference.container, sheet);
    // The picture's bytes are a temporary that lives until the end of this statement, long enough
    // for the decoder to read them.
    return CutSheetFrame(sheet, DecodeFileBytes(ReadWholeFile(image), image.string()), reference.number - 1, path);
}

}  // namespace

// Declared with the PNG reader, and defined here, where a frame file's kind is told, so that a
// build with libpng and one without it know a PNG file by the same bytes.
bool HasPngSignature(std::span<const std::uint8_t> bytes) {
    // The size is tested first, so that the comparison never runs past the end of a short head.
    return bytes.size() >= sizeof kPngSignature &&
           std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin());
}

// Upper and lower case count the same, so "a.PNG" matches. Only A to Z are folded, by hand, so the
// answer doesn't depend on the locale. The length test also keeps the subtractions from the size
// from wrapping.
bool HasPngEnding(const std::string& path) {
    if (path.size() < 4 || path[path.size() - 4] != '.') return false;
    for (std::size_t i = 0; i < 3; ++i) {
        char c = path[path.size() - 3 + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != "png"[i]) return false;
    }
    return true;
}

// Three routes, tried in order: a container this thread already holds, a reference whose container
// has to be parsed from `bytes`, and a plain frame file. The path matters even though the bytes
// are given, since it carries the frame number within a container.
FramePicture DecodeFramePicture(std::span<const std::uint8_t> bytes, const std::string& path) {
    const std::filesystem::path name = PathFromText(path);
    // The bytes ReadFrameFile gave of a container this thread holds: its layout is not parsed
    // again, nor the file looked at.
    if (const std::shared_ptr<const FrameContainer> held = HeldFrameContainer(bytes)) {
        // The name must refer to the same container as the held bytes; otherwise its number would
        // pick a frame from the wrong file. On a mismatch the routes below decide.
        if (const std::optional<FrameReference> reference = FrameReferenceByName(name);
            reference && reference->container == held->path())
            return held->Picture(reference->number, path);
    }
    if (const std::optional<FrameReference> reference = ParseFrameReference(name))
        return DecodeReferencedFrame(bytes, *reference, path);
    return DecodeFileBytes(bytes, path);
}

namespace {

FramePicture DecodeFileBytes(std::span<const std::uint8_t> bytes, const std::string& path) {
    switch (KindOf(bytes, path)) {
        case Kind::Png: return DecodePng(bytes, path);
        case Kind::TrueColourBmp: {
            FramePicture picture;
            picture.trueColour = true;
            // The decoder reports through this how it treated the fourth byte of the pixels; it
            // travels with the picture so that ToIndexedFrame can pass it on to the caller.
            FourthByte rule = FourthByte::None;
            picture.colour = DecodeTrueColourBmp(bytes, path, &rule);
            picture.fourthByte = rule;
            return picture;
        }
        case Kind::IndexedBmp: break;
    }
    FramePicture picture;
    picture.indexed = DecodeBmp(bytes, path);
    return picture;
}

}  // namespace

// Reads from disk what DecodeFramePicture takes from memory. The short head is read first because
// the kind settles how much more of the file is needed.
FramePicture ReadFramePicture(const std::filesystem::path& path) {
    const std::string name = path.string();
    if (const std::optional<OpenedReference> reference = OpenFrameReference(path))
        return reference->container->Picture(reference->number, name);
    const std::vector<std::uint8_t> head = ReadFilePrefix(path, kHeadBytes);
    switch (KindOf(head, name)) {
        case Kind::Png: return DecodePng(ReadWholeFile(path), name);
        case Kind::TrueColourBmp: {
            // Only the bytes the head says the picture needs.
            const std::uint64_t needed = TrueColourBmpBytes(head, name);
            FramePicture picture;
            picture.trueColour = true;
            FourthByte rule = FourthByte::None;
            picture.colour = DecodeTrueColourBmp(ReadFilePrefix(path, static_cast<std::size_t>(needed)), name, &rule);
            picture.fourthByte = rule;
            return picture;
        }
        case Kind::IndexedBmp: break;
    }
    FramePicture picture;
    picture.indexed = ReadBmpFrame(path);
    return picture;
}

// For a plain file the size comes from the head, without decoding pixels; for a frame inside
// another file the container gives it.
model::FrameSize ReadFrameSize(const std::filesystem::path& path) {
    const std::string name = path.string();
    if (const std::optional<OpenedReference> reference = OpenFrameReference(path))
        return reference->container->FrameSize(reference->number);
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
    if (const std::optional<OpenedReference> reference = OpenFrameReference(path)) {
        // A frame inside another file: its size as that file gives it, and whether the picture
        // it is cut from is true colour.
        const std::shared_ptr<const FrameContainer>& container = reference->container;
        const model::FrameSize size = container->FrameSize(reference->number);
        FrameHead out;
        out.width = size.width;
        out.height = size.height;
        // The size of the whole container, not a share of it: ten frames of one file each report
        // the full size, so adding them up counts the file ten times. The identity is left at its
        // default here.
        out.fileBytes = container->stamp().size;
        out.trueColour = container->TrueColour();
        return out;
    }
    ReadOnlyFile file(path);
    return ReadOpenFrameHead(file, name);
}

// Works on a file that is already open, so the size, the identity and the head all come from the
// same opened file.
FrameHead ReadOpenFrameHead(ReadOnlyFile& file, const std::string& path) {
    std::uint8_t bytes[kHeadBytes];
    // The span covers just the bytes that were read, so a file shorter than kHeadBytes gives a
    // shorter head and the rest of the array, which is uninitialised, is not looked at.
    const std::span<const std::uint8_t> head(bytes, file.ReadAt(0, bytes, kHeadBytes));
    FrameHead out;
    // Starts as the size of the file; the two BMP cases lower it to what the picture needs.
    out.fileBytes = file.size();
    out.identity = file.identity();
    switch (KindOf(head, path)) {
        case Kind::Png: {
            // The colour type read below lies at byte 25: 8 of signature, 4 of chunk length, 4 of
            // chunk type, 4 each of width and height, and 1 of bit depth come before it.
            const model::FrameSize size = PngSize(head, path);
            out.width = size.width;
            out.height = size.height;
            // IHDR's colour type: 3 is a palette; grey, RGB and their alpha forms are true colour.
            out.trueColour = head.size() > 25 && head[25] != 3;
            return out;
        }
        case Kind::TrueColourBmp: {
            const model::FrameSize size = TrueColourBmpSize(head, path);
            out.width = size.width;
            out.height = size.height;
            out.trueColour = true;
            // The smaller of the two counts: a file of 5000 bytes whose picture needs 3000 gives
            // 3000, and a file cut short gives no more than it has.
            out.fileBytes = std::min(out.fileBytes, TrueColourBmpBytes(head, path));
            return out;
        }
        case Kind::IndexedBmp: break;
    }
    const BmpInfo info = ParseBmpHead(head, path);
    out.width = info.width;
    out.height = info.height;
    out.fileBytes = std::min(out.fileBytes, BmpBytesNeeded(info));
    return out;
}

namespace {

// The bytes of a PNG file up to its first IDAT chunk's head: everything its head (and palette)
// is read from, not its pixels. A file whose chunks before the pixels pass 1 MiB, or that cannot
// be walked chunk by chunk, is read whole, as the reader would have it.
std::vector<std::uint8_t> ReadPngHead(const std::filesystem::path& path) {
    constexpr std::uint64_t kMostHead = std::uint64_t{1} << 20;
    ReadOnlyFile file(path);
    std::uint64_t at = 8;  // past the signature
    // Each turn needs the 8 bytes of a chunk's length and type. The position grows by at least 12
    // a turn, so the walk ends even on a chunk of length 0.
    while (at + 8 <= file.size() && at <= kMostHead) {
        std::uint8_t chunk[8];
        if (file.ReadAt(at, chunk, 8) != 8) break;
        if (std::equal(chunk + 4, chunk + 8, "IDAT")) {
            // The length and type of the IDAT chunk are included. With IHDR (13 bytes of data)
            // directly before it, IDAT starts at 8 + 12 + 13 = 33 and 41 bytes are returned.
            std::vector<std::uint8_t> head(static_cast<std::size_t>(at + 8));
            if (file.ReadAt(0, head.data(), head.size()) == head.size()) return head;
            break;
        }
        // PNG lengths are big-endian. Each shifted byte is widened to 64 bits, so a length near 4
        // GiB neither overflows nor wraps the position.
        const std::uint64_t length = std::uint64_t{chunk[0]} << 24 | std::uint64_t{chunk[1]} << 16 |
                                     std::uint64_t{chunk[2]} << 8 | chunk[3];
        // The 12 bytes around the data are length, type and checksum, 4 each.
        at += 12 + length;
    }
    return ReadWholeFile(path);
}

}  // namespace

// Gives no palette for a true-colour picture or BMP. For a plain indexed file the pixels need not
// be decoded.
std::optional<BmpPalette> ReadFramePalette(const std::filesystem::path& path) {
    const std::string name = path.string();
    if (ParseFrameReference(path)) {
        // A frame inside another file is composed or cut in full just to get at its palette, which
        // costs as much as reading the picture.
        FramePicture picture = ReadFramePicture(path);
        if (picture.trueColour) return std::nullopt;
        return picture.indexed.palette;
    }
    const std::vector<std::uint8_t> head = ReadFilePrefix(path, kHeadBytes);
    switch (KindOf(head, name)) {
        case Kind::Png: return PngPalette(ReadPngHead(path), name);
        // The byte count is dropped; the call is there because it raises ToolError for a head it
        // refuses, which would otherwise pass as a file without a palette.
        case Kind::TrueColourBmp: TrueColourBmpBytes(head, name); return std::nullopt;
        case Kind::IndexedBmp: break;
    }
    return ReadBmpPalette(path);
}

std::filesystem::path SpriteSheetPicture(const std::filesystem::path& json, const SpriteSheet& sheet) {
    // The sheet's picture name is taken relative to the folder of the JSON file; an absolute name
    // replaces that folder.
    const std::filesystem::path image = json.parent_path() / PathFromText(sheet.image);
    // A sheet's picture must be a plain file, which is what lets DecodeReferencedFrame hand it
    // straight to DecodeFileBytes.
    if (ParseFrameReference(image))
        throw ToolError("Sprite sheet: its picture \"" + sheet.image + "\" is a frame inside another file", json.string());
    return image;
}

// Lists the files a frame depends on: the path itself for a plain frame, else the container first
// and then, for a sprite sheet, its picture. A container that cannot be read or parsed raises no
// ToolError here and is listed alone.
std::vector<std::filesystem::path> FilesOfFrame(const std::filesystem::path& path) {
    const std::optional<FrameReference> reference = ParseFrameReference(path);
    if (!reference) return {path};
    std::vector<std::filesystem::path> files{reference->container};
    try {
        const std::vector<std::uint8_t> head = ReadFilePrefix(reference->container, AsepriteHeadBytes);
        // A layered animation file has no separate picture to add, and the short head is enough to
        // know it, so the whole file is not read.
        if (HasAsepriteMagic(head)) return files;
        const std::vector<std::uint8_t> bytes = ReadWholeFile(reference->container);
        files.push_back(SpriteSheetPicture(reference->container, ParseSpriteSheet(TextOf(bytes), reference->container.string())));
    } catch (const ToolError&) {
    }
    return files;
}

IndexedImage ToIndexedFrame(FramePicture picture, const std::string& path, const ColourMapping& mapping,
                            std::uint64_t* nearestPixels, std::uint64_t* softPixels, FourthByte* fourthByte) {
    // The counters are cleared before anything else, so an indexed picture, which needs no
    // mapping, reports 0 for both.
    if (nearestPixels) *nearestPixels = 0;
    if (softPixels) *softPixels = 0;
    if (fourthByte) *fourthByte = picture.fourthByte;
    // The picture was taken by value, so its pixels can be moved out instead of copied.
    if (!picture.trueColour) return std::move(picture.indexed);
    MappedFrame mapped = MapOntoPalette(picture.colour, mapping.palette, mapping.nearest, path, mapping.alphaThreshold);
    if (nearestPixels) *nearestPixels = mapped.nearestPixels;
    if (softPixels) *softPixels = mapped.softPixels;
    return std::move(mapped.image);
}

IndexedImage DecodeFrameImage(std::span<const std::uint8_t> bytes, const std::string& path,
                              const ColourMapping& mapping, std::uint64_t* nearestPixels, std::uint64_t* softPixels,
                              FourthByte* fourthByte) {
    return ToIndexedFrame(DecodeFramePicture(bytes, path), path, mapping, nearestPixels, softPixels, fourthByte);
}

void DecodeFrameImage(std::span<const std::uint8_t> bytes, const std::string& path, const ColourMapping& mapping,
                      std::uint64_t* nearestPixels, IndexedImage& into, std::uint64_t* softPixels,
                      FourthByte* fourthByte) {
    // (A container's bytes are seldom taken for a BMP's; only then is the path looked at.)
    if (KindOf(bytes, path) == Kind::IndexedBmp && !ParseFrameReference(PathFromText(path))) {
        // An indexed BMP is decoded straight into the caller's picture, with no intermediate
        // FramePicture. This route bypasses ToIndexedFrame, so it has to set the optional results
        // itself.
        if (nearestPixels) *nearestPixels = 0;
        if (softPixels) *softPixels = 0;
        if (fourthByte) *fourthByte = FourthByte::None;
        DecodeBmp(bytes, path, into);
        return;
    }
    // The new image is finished before it is assigned, so if decoding fails on this route `into`
    // keeps what it held.
    into = DecodeFrameImage(bytes, path, mapping, nearestPixels, softPixels, fourthByte);
}

IndexedImage ReadFrameImage(const std::filesystem::path& path, const ColourMapping& mapping,
                            std::uint64_t* nearestPixels, std::uint64_t* softPixels, FourthByte* fourthByte) {
    // The same mapping step as for bytes in memory, so both ways of loading a frame fill the
    // optional results alike.
    return ToIndexedFrame(ReadFramePicture(path), path.string(), mapping, nearestPixels, softPixels, fourthByte);
}

}  // namespace spriteloom::imaging
