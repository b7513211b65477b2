/*
 * Fetches a frame's picture, size, palette or colours from an image file or from a DEF, and puts
 * the picture on the run's palette. The source's defFrame chooses the way: with it the frame is
 * looked up in the DEF and its size checked, without it the imaging readers take the file.
 * ReadSourcePicture's result goes on to ToRunFrame or SourceColours, which must be given the same
 * FrameInput, since an indexed picture alone does not tell whether it came from a DEF. The state
 * kept between frames is the DefReaders a caller may pass.
 */
#include "compiler/FrameSource.h"

#include <algorithm>
#include <string>
#include <utility>

#include "compiler/DefReader.h"
#include "imaging/BmpFile.h"
#include "imaging/PaletteMapping.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

// The frame a DEF frame source names in `def`; refused, naming the DEF, when it has none.
const DefFrame& FindDefFrame(const DefFile& def, const model::DefFrameRef& ref, const std::string& path) {
    // The first group with the wanted id wins; the loop still runs to the end because `ids`
    // gathers the ids for the message below. The frame returned is a reference into `def`, which
    // must outlive its use.
    const DefGroup* group = nullptr;
    std::string ids;
    for (const DefGroup& g : def.groups) {
        if (g.id == ref.group && !group) group = &g;
        ids += (ids.empty() ? "" : ", ") + std::to_string(g.id);
    }
    if (!group)
        throw ToolError("The DEF has no group " + std::to_string(ref.group) + " to take frame " +
                            std::to_string(ref.frame) + " from (its groups: " + (ids.empty() ? "none" : ids) + ")",
                        path);
    if (ref.frame >= group->frames.size())
        throw ToolError("Group " + std::to_string(ref.group) + " of the DEF has " +
                            std::to_string(group->frames.size()) + (group->frames.size() == 1 ? " frame" : " frames") +
                            ", so it has no frame " + std::to_string(ref.frame) + " (frames are counted from 0)",
                        path);
    return group->frames[ref.frame];
}

// Called before a canvas is made or a head is passed on, so that the size a record claims is
// bounded before memory is taken for it. The product is taken in 64 bits so that two large sides
// do not wrap round to a small area.
void RefuseSize(const encoders::FrameRecordHead& head, const model::DefFrameRef& ref, const std::string& path) {
    const std::uint64_t pixels = std::uint64_t{head.fullWidth} * head.fullHeight;
    if (head.fullWidth == 0 || head.fullHeight == 0 || head.fullWidth > imaging::MaxFrameWidth ||
        head.fullHeight > imaging::MaxFrameHeight || pixels > imaging::MaxFramePixelBytes)
        throw ToolError("Frame " + std::to_string(ref.frame) + " of group " + std::to_string(ref.group) +
                            " of the DEF is " + std::to_string(head.fullWidth) + " x " +
                            std::to_string(head.fullHeight) + " pixels, which no frame can be (1 x 1 to " +
                            std::to_string(imaging::MaxFrameWidth) + " x " + std::to_string(imaging::MaxFrameHeight) +
                            " pixels, at most 256 MiB)",
                        path);
}

// `size` is the number of vector elements in a pixel: 4 for RGBA bytes, 1 for an index. The width
// must be at least 1, as w - 1 would wrap round for 0; FlipPicture returns early for an empty
// picture.
template <typename Pixel>
void Flip(std::vector<Pixel>& pixels, int width, int height, std::size_t size, const model::FrameSource& source) {
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    // Pixels are swapped whole, so their channels keep their order. In a row of 5, pixels 0 and 4
    // change places, then 1 and 3, and 2 stays.
    if (source.mirrorRows)
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t a = 0, b = w - 1; a < b; ++a, --b)
                std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>((y * w + a) * size),
                                 pixels.begin() + static_cast<std::ptrdiff_t>((y * w + a + 1) * size),
                                 pixels.begin() + static_cast<std::ptrdiff_t>((y * w + b) * size));
    // Whole rows change places from the outside in: of 4 rows, 0 with 3, then 1 with 2. The two
    // flips are independent, so their order does not matter.
    if (source.upsideDown)
        for (std::size_t a = 0, b = h - 1; h > 0 && a < b; ++a, --b)
            std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(a * w * size),
                             pixels.begin() + static_cast<std::ptrdiff_t>((a + 1) * w * size),
                             pixels.begin() + static_cast<std::ptrdiff_t>(b * w * size));
}

bool IsDefFrame(const FrameInput& frame) { return frame.source.defFrame.has_value(); }

}  // namespace

void FlipPicture(imaging::FramePicture& picture, const model::FrameSource& source) {
    if (!source.mirrorRows && !source.upsideDown) return;
    if (picture.width() <= 0 || picture.height() <= 0) return;
    if (picture.trueColour)
        Flip(picture.colour.rgba, picture.colour.width, picture.colour.height, 4, source);
    else
        Flip(picture.indexed.pixels, picture.indexed.width, picture.indexed.height, 1, source);
}

const DefReader& DefReaders::Open(const std::filesystem::path& file) {
    auto at = open_.find(file);
    if (at != open_.end()) return at->second;
    // Opened before the map is touched: when this raises, the readers already held stay as they
    // are.
    DefReader reader(file);
    // A ninth file drops all eight readers, not just the oldest, which ends every reference handed
    // out before. That is why a reader is good only until the next call.
    if (open_.size() >= kMaxOpen) open_.clear();
    return open_.emplace(file, std::move(reader)).first->second;
}

imaging::FramePicture ReadSourcePicture(const FrameInput& frame, DefReaders* readers) {
    imaging::FramePicture picture;
    if (const std::optional<model::DefFrameRef>& ref = frame.source.defFrame) {
        // Holds the reader when the caller keeps none. It is declared out here because `found`
        // refers into its DEF until the canvas is made.
        std::optional<DefReader> own;
        const DefReader& reader = readers ? readers->Open(frame.file) : own.emplace(frame.file);
        const DefFrame& found = FindDefFrame(reader.def(), *ref, reader.path());
        RefuseSize(found.head, *ref, reader.path());
        picture.indexed = reader.Canvas(found, found.head.fullWidth, found.head.fullHeight);
    } else {
        picture = imaging::ReadFramePicture(frame.file);
    }
    FlipPicture(picture, frame.source);
    return picture;
}

imaging::FrameHead ReadSourceHead(const FrameInput& frame, DefReaders* readers) {
    const std::optional<model::DefFrameRef>& ref = frame.source.defFrame;
    if (!ref) return imaging::ReadFrameHead(frame.file);
    std::optional<DefFile> own;
    const DefFile& def = readers ? readers->Open(frame.file).def() : own.emplace(ReadDefFile(frame.file));
    const DefFrame& found = FindDefFrame(def, *ref, frame.file.string());
    RefuseSize(found.head, *ref, frame.file.string());
    // A flip changes neither width nor height, so the source's flips play no part in the head.
    return {found.head.fullWidth, found.head.fullHeight, false, found.recordSize};
}

std::optional<imaging::BmpPalette> ReadSourcePalette(const FrameInput& frame) {
    if (!IsDefFrame(frame)) return imaging::ReadFramePalette(frame.file);
    const DefFile def = ReadDefFile(frame.file);
    // Called only for its refusal: the palette is the whole DEF's, but a group or frame the DEF
    // lacks must fail here as it does when the picture is read.
    FindDefFrame(def, *frame.source.defFrame, frame.file.string());
    return def.palette;
}

bool SameDrawingPalette(const imaging::BmpPalette& own, const imaging::BmpPalette& palette) {
    // An entry takes four bytes, of which the first three are compared: index 8 compares bytes 32
    // to 34, and byte 35 may differ.
    for (std::size_t i = imaging::FirstOrdinaryIndex; i < 256; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            if (own[4 * i + c] != palette[4 * i + c]) return false;
    return true;
}

namespace {

// A DEF frame's pixels of 8 to 255 as opaque colours, 0 to 7 transparent.
imaging::TrueColourImage ColoursOf(const imaging::IndexedImage& frame) {
    imaging::TrueColourImage colours(frame.width, frame.height);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const std::uint8_t index = frame.pixels[i];
        // Skipped pixels stay as the new image was made, so the transparency of 0 to 7 rests on
        // TrueColourImage starting out transparent.
        if (index < imaging::FirstOrdinaryIndex) continue;
        std::uint8_t* p = colours.rgba.data() + 4 * i;
        // The palette holds blue, green, red, so the bytes are taken backwards: index 10 has its
        // red at byte 42, green at 41 and blue at 40.
        p[0] = frame.palette[4 * index + 2];
        p[1] = frame.palette[4 * index + 1];
        p[2] = frame.palette[4 * index];
        p[3] = 255;
    }
    return colours;
}

}  // namespace

std::optional<imaging::TrueColourImage> SourceColours(const FrameInput& frame, imaging::FramePicture picture) {
    if (picture.trueColour) return std::move(picture.colour);
    if (IsDefFrame(frame)) return ColoursOf(picture.indexed);
    return std::nullopt;
}

imaging::IndexedImage ToRunFrame(imaging::FramePicture picture, const FrameInput& frame,
                                 const imaging::ColourMapping& mapping, std::uint64_t* nearestPixels,
                                 std::uint64_t* softPixels, imaging::FourthByte* fourthByte) {
    // Only a DEF frame whose palette differs from the run's goes on below. There index 40 may be
    // red in the DEF and green in the run, so keeping the index would change the colour drawn.
    if (!IsDefFrame(frame) || picture.trueColour || SameDrawingPalette(picture.indexed.palette, mapping.palette))
        return imaging::ToIndexedFrame(std::move(picture), frame.file.string(), mapping, nearestPixels, softPixels,
                                       fourthByte);
    // ColoursOf makes pixels fully opaque or transparent, so the alpha threshold has none to
    // decide, and a DEF has no BMP fourth byte. Both are set all the same, so that the caller does
    // not read an old value.
    if (softPixels) *softPixels = 0;
    if (fourthByte) *fourthByte = imaging::FourthByte::None;
    const imaging::IndexedImage& own = picture.indexed;
    imaging::MappedFrame mapped =
        imaging::MapOntoPalette(ColoursOf(own), mapping.palette, mapping.nearest, frame.file.string());
    // As transparent pixels 0 to 7 can no longer be told apart, so their indices are copied back
    // from the DEF's picture: a 5 ends as 5 whatever the mapping gave it. `own` is still whole, as
    // ColoursOf built a new image from it.
    for (std::size_t i = 0; i < own.pixels.size(); ++i)
        if (own.pixels[i] < imaging::FirstOrdinaryIndex) mapped.image.pixels[i] = own.pixels[i];
    // Set only after the mapping succeeded; a refused colour raises above and leaves the count as
    // it was.
    if (nearestPixels) *nearestPixels = mapped.nearestPixels;
    return std::move(mapped.image);
}

imaging::IndexedImage ReadSourceImage(const FrameInput& frame, const imaging::ColourMapping& mapping,
                                      std::uint64_t* nearestPixels, std::uint64_t* softPixels,
                                      imaging::FourthByte* fourthByte, DefReaders* readers) {
    return ToRunFrame(ReadSourcePicture(frame, readers), frame, mapping, nearestPixels, softPixels, fourthByte);
}

}  // namespace spriteloom::compiler
