/*
 * Reads the bytes of an .aseprite file into layers, frames, cels, tags and a palette, and draws a
 * chosen frame as one picture. ParseAseprite checks the header, walks frames and their chunks with
 * a bounds-checked reader, then works out which layers show and checks links, pixel totals and
 * tags. A cel keeps an offset and a length instead of its pixels, so ComposeAsepriteFrame has to
 * be given the same bytes that were parsed. Composing also indexes layers and linked frames
 * without checking them again, which relies on ParseAseprite having returned normally. Bad input
 * is reported by throwing ToolError with the file's path.
 */
#include "imaging/AsepriteFile.h"

#include <algorithm>

#include "imaging/BmpFile.h"
#include "imaging/Inflate.h"
#include "model/LittleEndian.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

using model::GetLe16;
using model::GetLe32;

constexpr std::uint16_t kFileMagic = 0xA5E0;
constexpr std::uint16_t kFrameMagic = 0xF1FA;
// The stored sizes of frames and chunks include these headers, so a size below them is refused and
// the next frame or chunk starts at the old start plus the stored size.
constexpr std::size_t kFrameHeadBytes = 16;
constexpr std::size_t kChunkHeadBytes = 6;

// Kinds that the parser merely steps over are listed too, because a type without a case in its
// switch makes it refuse the file.
constexpr std::uint16_t kOldPalette = 0x0004;
constexpr std::uint16_t kOldPalette64 = 0x0011;
constexpr std::uint16_t kLayerChunk = 0x2004;
constexpr std::uint16_t kCelChunk = 0x2005;
constexpr std::uint16_t kCelExtra = 0x2006;
constexpr std::uint16_t kColourProfile = 0x2007;
constexpr std::uint16_t kExternalFiles = 0x2008;
constexpr std::uint16_t kMask = 0x2016;
constexpr std::uint16_t kPath = 0x2017;
constexpr std::uint16_t kTags = 0x2018;
constexpr std::uint16_t kPalette = 0x2019;
constexpr std::uint16_t kUserData = 0x2020;
constexpr std::uint16_t kSlice = 0x2022;
constexpr std::uint16_t kTileset = 0x2023;

// These three are bits of a layer's own flags; the three after them are bits of the file header's
// flags, so equal values there mean different things.
constexpr std::uint16_t kVisible = 1;
constexpr std::uint16_t kBackground = 8;
constexpr std::uint16_t kReferenceLayer = 64;
// When this header bit is clear, the stored layer opacities are ignored and 255 is used.
constexpr std::uint32_t kLayerOpacityValid = 1;
// Governs both the opacity and the blend mode of groups: when clear, neither affects the layers
// inside.
constexpr std::uint32_t kGroupOpacityValid = 2;
constexpr std::uint32_t kLayersHaveUuid = 4;

// Indexed by a layer's blend mode number, so the order matters. The names serve the error text;
// mode 0 is the one that gets composed.
const char* const kBlendModes[] = {"Normal",     "Multiply",    "Screen",     "Overlay",    "Darken",
                                   "Lighten",    "Color Dodge", "Color Burn", "Hard Light", "Soft Light",
                                   "Difference", "Exclusion",   "Hue",        "Saturation", "Color",
                                   "Luminosity", "Addition",    "Subtract",   "Divide"};

// An empty result tells ChunkWhere to leave the name out and give the type number alone.
std::string ChunkKindName(std::uint16_t type) {
    switch (type) {
        case kOldPalette: return "old palette";
        case kOldPalette64: return "old palette";
        case kLayerChunk: return "layer";
        case kCelChunk: return "cel";
        case kTags: return "tags";
        case kPalette: return "palette";
        default: return "";
    }
}

// Writes the low 16 bits from the last digit backwards: for 0x2005 the 5 goes to text[5] first and
// the 2 to text[2] last. Higher bits are dropped.
std::string Hex(std::uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x0000";
    for (int i = 0; i < 4; ++i) text[5 - i] = digits[(value >> (4 * i)) & 0xF];
    return text;
}

// An empty `where` drops the colon as well, so the message runs straight on to the reason.
[[noreturn]] void Damaged(const std::string& where, const std::string& why, const std::string& path) {
    throw ToolError("Damaged .aseprite file: " + where + (where.empty() ? "" : ": ") + why, path);
}

// The bytes of one chunk, read front to back; every read is checked against the chunk's end.
class ChunkReader {
public:
    // The caller must pass at <= end <= bytes.size(): the reader tests against `end` alone.
    // ParseAseprite checks a chunk's size before it builds a reader.
    ChunkReader(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t end, std::string where,
                const std::string& path)
        : bytes_(bytes), at_(at), end_(end), where_(std::move(where)), path_(path) {}

    // Compares with what is left instead of adding n to the position, so a huge n cannot wrap
    // round. This needs at_ to stay at or below end_, which holds because the reads call Need
    // before they advance.
    void Need(std::size_t n) const {
        if (end_ - at_ < n) Damaged(where_, "the chunk ends before its fields", path_);
    }
    std::uint8_t Byte() { Need(1); return bytes_[at_++]; }
    std::uint16_t Word() { Need(2); const std::uint16_t v = GetLe16(&bytes_[at_]); at_ += 2; return v; }
    // The same 16 bits taken as signed, for positions and z-indexes: 0xFFFF gives -1.
    std::int16_t Short() { return static_cast<std::int16_t>(Word()); }
    std::uint32_t Dword() { Need(4); const std::uint32_t v = GetLe32(&bytes_[at_]); at_ += 4; return v; }
    void Skip(std::size_t n) { Need(n); at_ += n; }
    // A string is a 16-bit byte count followed by that many bytes, with no terminator.
    std::string String() {
        const std::size_t n = Word();
        Need(n);
        std::string text(reinterpret_cast<const char*>(&bytes_[at_]), n);
        at_ += n;
        return text;
    }
    // The position counts from the start of the whole span, not of the chunk; ReadCel stores it as
    // the cel's data offset.
    std::size_t at() const { return at_; }
    std::size_t left() const { return end_ - at_; }
    const std::string& where() const { return where_; }
    [[noreturn]] void Fail(const std::string& why) const { Damaged(where_, why, path_); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
    std::size_t end_;
    std::string where_;
    // Held by reference, so the path must outlive the reader.
    const std::string& path_;
};

int BytesPerPixel(int depth) { return depth / 8; }

// Each packet holds a number of entries to skip, a count and that many RGB triples. The index
// carries over between packets: skip 10, count 3 fills entries 10 to 12, and a following skip of 2
// starts at 15.
void ReadOldPalette(ChunkReader& chunk, bool sixBits, AsepriteFile& file) {
    const std::uint16_t packets = chunk.Word();
    std::size_t index = 0;
    for (std::uint16_t p = 0; p < packets; ++p) {
        index += chunk.Byte();
        std::size_t count = chunk.Byte();
        // The count is one byte, so 256 colours are stored as 0.
        if (count == 0) count = 256;
        // Tested before the packet's colours are written, which keeps the writes below within 256
        // entries.
        if (index + count > 256) chunk.Fail("the palette runs past 256 colours");
        for (std::size_t c = 0; c < count; ++c, ++index) {
            for (int k = 0; k < 3; ++k) {
                std::uint8_t v = chunk.Byte();
                // Widens 6 bits to 8 by repeating the top two bits at the bottom, so the range
                // ends match: 0 stays 0, 63 becomes 252 | 3 = 255, and 32 becomes 128 | 2 = 130.
                if (sixBits) v = static_cast<std::uint8_t>((v & 63) << 2 | (v & 63) >> 4);
                file.palette[4 * index + k] = v;
            }
            // The old chunks store no alpha, so their colours are made opaque.
            file.palette[4 * index + 3] = 255;
        }
    }
}

// Changes entries first to last, both included, and leaves the others as they were, so several
// palette chunks build on each other in file order.
void ReadPalette(ChunkReader& chunk, AsepriteFile& file) {
    const std::uint32_t size = chunk.Dword();
    const std::uint32_t first = chunk.Dword();
    const std::uint32_t last = chunk.Dword();
    chunk.Skip(8);
    // Bounds the range before the loop writes by it. The std::max lets a chunk of size 0 still
    // change entry 0.
    if (size > 256 || first > last || last >= 256 || last >= std::max<std::uint32_t>(size, 1))
        chunk.Fail("a palette of " + std::to_string(size) + " colours changing entries " + std::to_string(first) +
                   " to " + std::to_string(last) + " (an indexed picture has 256 at the most)");
    // Replaces the colour count from the header; NearestBlend searches that many entries.
    file.colours = size;
    for (std::uint32_t i = first; i <= last; ++i) {
        const std::uint16_t entryFlags = chunk.Word();
        for (int k = 0; k < 4; ++k) file.palette[4 * i + k] = chunk.Byte();
        // Bit 0 says that a colour name follows. It is read to reach the next entry and then
        // discarded.
        if (entryFlags & 1) chunk.String();
    }
}

// Reads the fields in their stored order, then finds the enclosing group among the layers already
// read. A cel refers to a layer by its index in file.layers, so layers must be appended in file
// order.
void ReadLayer(ChunkReader& chunk, AsepriteFile& file) {
    AsepriteLayer layer;
    layer.flags = chunk.Word();
    layer.type = chunk.Word();
    layer.childLevel = chunk.Word();
    chunk.Skip(4);
    layer.blendMode = chunk.Word();
    layer.opacity = chunk.Byte();
    chunk.Skip(3);
    layer.name = chunk.String();
    if (layer.type > 2) chunk.Fail("a layer of unknown type " + std::to_string(layer.type));
    // A tilemap layer has one more 4-byte field here, ahead of the UUID. The type itself is
    // accepted at this point; ParseAseprite refuses it later if the layer is shown.
    if (layer.type == 2) chunk.Dword();
    if (file.flags & kLayersHaveUuid) chunk.Skip(16);
    // The group it is in: the last layer read one level up.
    if (layer.childLevel > 0) {
        // Searches backwards for the nearest layer with a smaller level. With levels 0, 1, 1 the
        // third layer passes over the second, which is its sibling, and takes layer 0 as its
        // parent.
        for (int i = static_cast<int>(file.layers.size()) - 1; i >= 0; --i) {
            const AsepriteLayer& above = file.layers[static_cast<std::size_t>(i)];
            if (above.childLevel < layer.childLevel) {
                // A level may rise by one step only, and only below a group (type 1): a level 2
                // layer whose nearest shallower layer is at level 0 is refused.
                if (above.childLevel + 1 != layer.childLevel || above.type != 1)
                    chunk.Fail("layer \"" + layer.name + "\" is nested in no group");
                // A parent's index is thus smaller than its child's, which lets ParseAseprite
                // settle visibility and opacity in one forward pass.
                layer.parent = i;
                break;
            }
        }
        if (layer.parent < 0) chunk.Fail("layer \"" + layer.name + "\" is nested in no group");
    }
    file.layers.push_back(std::move(layer));
}

// `number` is the chunk's place in its frame, counted from 1 and kept so that later errors can
// name the chunk. The layer index is not checked here, as layer chunks may still follow;
// ParseAseprite checks it once all are read.
void ReadCel(ChunkReader& chunk, std::uint32_t frame, std::uint32_t number, const AsepriteFile& file,
             AsepriteFrame& into) {
    AsepriteCel cel;
    cel.chunk = number;
    cel.layer = chunk.Word();
    cel.x = chunk.Short();
    cel.y = chunk.Short();
    cel.opacity = chunk.Byte();
    cel.type = chunk.Word();
    cel.zIndex = chunk.Short();
    chunk.Skip(5);
    switch (cel.type) {
        case 0:
        case 2: {
            cel.width = chunk.Word();
            cel.height = chunk.Word();
            // Worked out in 64 bits: 65535 x 65535 pixels of 4 bytes come to 17,179,344,900, which
            // 32 bits cannot hold.
            const std::uint64_t raw = std::uint64_t{cel.width} * cel.height * BytesPerPixel(file.depth);
            cel.data = chunk.at();
            cel.dataBytes = chunk.left();
            // Uncompressed pixels must all be present, because composing reads them straight from
            // the file's bytes. Surplus bytes are accepted.
            if (cel.type == 0 && raw > cel.dataBytes)
                chunk.Fail("a cel of " + std::to_string(cel.width) + " x " + std::to_string(cel.height) +
                           " pixels holds only " + std::to_string(cel.dataBytes) + " bytes");
            // Refuses a size that the compressed bytes could not reach, before composing allocates
            // or inflates anything for it.
            if (cel.type == 2 && raw > MostInflatedBytes(cel.dataBytes))
                chunk.Fail("a cel of " + std::to_string(cel.width) + " x " + std::to_string(cel.height) +
                           " pixels cannot be held by " + std::to_string(cel.dataBytes) + " compressed bytes");
            if (raw > MaxFramePixelBytes) chunk.Fail("a cel larger than a frame can be");
            break;
        }
        case 1:
            cel.linkedFrame = chunk.Word();
            // Links must point backwards, so they cannot form a loop, and the target index lies
            // within file.frames.
            if (cel.linkedFrame >= frame) chunk.Fail("a linked cel that links to a frame not before its own");
            break;
        case 3: chunk.Fail("tilemap cels are not read (draw the tiles onto an image layer)");
        default: chunk.Fail("a cel of unknown type " + std::to_string(cel.type));
    }
    into.cels.push_back(cel);
}

// The frame range is stored unchecked here; ParseAseprite compares it with the frame count at its
// end.
void ReadTags(ChunkReader& chunk, AsepriteFile& file) {
    const std::uint16_t count = chunk.Word();
    chunk.Skip(8);
    for (std::uint16_t t = 0; t < count; ++t) {
        AsepriteTag tag;
        tag.from = chunk.Word();
        tag.to = chunk.Word();
        const std::uint8_t direction = chunk.Byte();
        chunk.Skip(2 + 6 + 3 + 1);
        tag.name = chunk.String();
        // Tested before the cast, so that the enum holds one of the four directions PlayedFrames
        // handles. The name is read first so the message can include it.
        if (direction > 3) chunk.Fail("tag \"" + tag.name + "\" has an unknown direction " + std::to_string(direction));
        tag.direction = static_cast<AsepriteDirection>(direction);
        file.tags.push_back(std::move(tag));
    }
}

// Frames count from 0 in the code and from 1 in messages.
std::string FrameWhere(std::uint32_t frame) { return "frame " + std::to_string(frame + 1); }

// For frame 0, chunk 3 and type 0x2005 this gives "frame 1, chunk 3 (cel, type 0x2005)"; a kind
// without a name gives just "(type 0x2016)".
std::string ChunkWhere(std::uint32_t frame, std::uint32_t number, std::uint16_t type) {
    const std::string kind = ChunkKindName(type);
    return FrameWhere(frame) + ", chunk " + std::to_string(number) + " (" + (kind.empty() ? "" : kind + ", ") +
           "type " + Hex(type) + ")";
}

// The length test comes first because the reads after it use fixed offsets within the header. A
// canvas that is too large gets its own message, since such a file is not damaged.
void CheckHeader(std::span<const std::uint8_t> bytes, const std::string& path) {
    if (bytes.size() < AsepriteHeadBytes) Damaged("header", "the file is shorter than its 128-byte header", path);
    if (GetLe16(&bytes[4]) != kFileMagic) Damaged("header", "no .aseprite file (its magic number is missing)", path);
    const std::uint16_t depth = GetLe16(&bytes[12]);
    if (depth != 8 && depth != 16 && depth != 32)
        Damaged("header", "an unknown colour depth of " + std::to_string(depth) + " bits", path);
    const std::uint32_t w = GetLe16(&bytes[8]);
    const std::uint32_t h = GetLe16(&bytes[10]);
    if (w == 0 || h == 0) Damaged("header", "a canvas of " + std::to_string(w) + " x " + std::to_string(h), path);
    // Counts the bytes of the composed picture, not of the file: 16-bit grey is composed as
    // four-byte true colour, so 100 x 100 pixels count as 40,000 bytes instead of 20,000.
    const std::uint64_t pictureBytes = std::uint64_t{w} * h * (depth == 8 ? 1 : 4);
    if (w > MaxFrameWidth || h > MaxFrameHeight || pictureBytes > MaxFramePixelBytes)
        throw ToolError("The canvas of " + std::to_string(w) + " x " + std::to_string(h) +
                            " is larger than a frame can be (at most " + std::to_string(MaxFrameWidth) + " x " +
                            std::to_string(MaxFrameHeight) + ", and 256 MiB of pixels)",
                        path);
}

}  // namespace

// Needs just the first six bytes and checks nothing beyond the magic number, so a true result does
// not mean the file can be parsed.
bool HasAsepriteMagic(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 6 && GetLe16(&bytes[4]) == kFileMagic;
}

// Works from the header alone, so `head` need not hold the rest of the file.
model::FrameSize AsepriteSize(std::span<const std::uint8_t> head, const std::string& path) {
    CheckHeader(head, path);
    return {GetLe16(&head[8]), GetLe16(&head[10])};
}

// Checks that need the complete list of layers or frames wait until the chunk loop is done,
// because a chunk may refer to something stored after it.
AsepriteFile ParseAseprite(std::span<const std::uint8_t> bytes, const std::string& path) {
    CheckHeader(bytes, path);
    AsepriteFile file;
    const std::uint32_t fileSize = GetLe32(&bytes[0]);
    const std::uint32_t frames = GetLe16(&bytes[6]);
    file.width = GetLe16(&bytes[8]);
    file.height = GetLe16(&bytes[10]);
    file.depth = GetLe16(&bytes[12]);
    file.flags = GetLe32(&bytes[14]);
    file.transparentIndex = bytes[28];
    file.colours = GetLe16(&bytes[32]);
    // A stored count of 0 stands for 256 colours.
    if (file.colours == 0) file.colours = 256;
    if (fileSize > bytes.size())
        Damaged("header", "the file is cut short (" + std::to_string(bytes.size()) + " of its " +
                              std::to_string(fileSize) + " bytes)",
                path);
    // Bytes beyond the stated file size are ignored. A stated size below the header's is raised to
    // it, which leaves no room for frames, so the check below refuses the file.
    const std::span<const std::uint8_t> data = bytes.first(std::max<std::size_t>(fileSize, AsepriteHeadBytes));
    if (frames == 0) Damaged("header", "no frames", path);
    // Done before the resize, so a header that claims 65,535 frames in a tiny file is refused
    // without allocating them.
    if (std::uint64_t{frames} * kFrameHeadBytes > data.size() - AsepriteHeadBytes)
        Damaged("header", std::to_string(frames) + " frames do not fit in the file", path);
    file.frames.resize(frames);

    bool newPalette = false;
    std::vector<std::size_t> oldPalettes;  // read only when the file has no new palette chunk
    std::size_t at = AsepriteHeadBytes;
    for (std::uint32_t f = 0; f < frames; ++f) {
        if (data.size() - at < kFrameHeadBytes) Damaged(FrameWhere(f), "the file ends before the frame", path);
        const std::uint32_t frameBytes = GetLe32(&data[at]);
        if (GetLe16(&data[at + 4]) != kFrameMagic) Damaged(FrameWhere(f), "the frame's magic number is missing", path);
        if (frameBytes < kFrameHeadBytes || frameBytes > data.size() - at)
            Damaged(FrameWhere(f), "a frame of " + std::to_string(frameBytes) + " bytes does not fit in the file", path);
        std::uint32_t chunks = GetLe16(&data[at + 6]);
        const std::uint32_t newChunks = GetLe32(&data[at + 12]);
        // The 32-bit count takes precedence over the 16-bit one; 0 means it is not used.
        if (newChunks != 0) chunks = newChunks;
        const std::size_t end = at + frameBytes;
        std::size_t c = at + kFrameHeadBytes;
        // Each chunk takes at least its 6-byte header, which bounds the count before the loop
        // starts.
        if (std::uint64_t{chunks} * kChunkHeadBytes > end - c)
            Damaged(FrameWhere(f), std::to_string(chunks) + " chunks do not fit in the frame", path);
        for (std::uint32_t n = 1; n <= chunks; ++n) {
            if (end - c < kChunkHeadBytes)
                Damaged(FrameWhere(f) + ", chunk " + std::to_string(n), "the frame ends before the chunk", path);
            const std::uint32_t chunkBytes = GetLe32(&data[c]);
            const std::uint16_t type = GetLe16(&data[c + 4]);
            const std::string where = ChunkWhere(f, n, type);
            // The lower bound also ensures that the loop moves forward with each chunk.
            if (chunkBytes < kChunkHeadBytes || chunkBytes > end - c)
                Damaged(where, "a chunk of " + std::to_string(chunkBytes) + " bytes does not fit in the frame", path);
            ChunkReader chunk(data, c + kChunkHeadBytes, c + chunkBytes, where, path);
            switch (type) {
                case kOldPalette:
                // Only the offset is kept for now, since a new palette chunk further on would make
                // the old ones irrelevant.
                case kOldPalette64: oldPalettes.push_back(c); break;
                case kPalette:
                    newPalette = true;
                    ReadPalette(chunk, file);
                    break;
                case kLayerChunk: ReadLayer(chunk, file); break;
                case kCelChunk: ReadCel(chunk, f, n, file, file.frames[f]); break;
                case kTags: ReadTags(chunk, file); break;
                case kCelExtra:
                case kColourProfile:
                case kExternalFiles:
                case kMask:
                case kPath:
                case kUserData:
                case kSlice:
                case kTileset: break;
                default: chunk.Fail("a chunk of unknown kind");
            }
            // Advances by the stored size, not by what the reader used, so fields left unread at
            // the end of a chunk are skipped.
            c += chunkBytes;
        }
        at = end;
    }
    // The old chunks are read in file order, so a later one overwrites the entries it shares with
    // an earlier one. Their sizes were checked in the loop above.
    if (!newPalette) {
        for (std::size_t c : oldPalettes) {
            const std::uint16_t type = GetLe16(&data[c + 4]);
            ChunkReader chunk(data, c + kChunkHeadBytes, c + GetLe32(&data[c]), "an old palette chunk", path);
            ReadOldPalette(chunk, type == kOldPalette64, file);
        }
    }

    // Which layers are composed, and with what opacity.
    for (AsepriteLayer& layer : file.layers) {
        // A layer is left out when it is hidden, is a reference layer or has a name starting with
        // "_". A hidden or left-out group takes its whole contents with it, through group.shown
        // below.
        const bool own = (layer.flags & kVisible) && !(layer.flags & kReferenceLayer) &&
                         (layer.name.empty() || layer.name[0] != '_');
        int opacity = (file.flags & kLayerOpacityValid) ? layer.opacity : 255;
        if (layer.parent >= 0) {
            const AsepriteLayer& group = file.layers[static_cast<std::size_t>(layer.parent)];
            layer.shown = own && group.shown;
            // The group's opacityShown already includes its own parents, so nesting multiplies up.
            // Adding 127 rounds to nearest: 128 in a group of 128 gives 16511 / 255 = 64, and a
            // group of 255 changes nothing.
            if (file.flags & kGroupOpacityValid) opacity = (opacity * group.opacityShown + 127) / 255;
        } else {
            layer.shown = own;
        }
        layer.opacityShown = opacity;
        // Layers that are not composed skip the checks below, which is why hiding or renaming a
        // layer, as the messages advise, lets the file load.
        if (!layer.shown) continue;
        const bool blendCounts = layer.type != 1 || (file.flags & kGroupOpacityValid);
        if (blendCounts && layer.blendMode != 0) {
            const std::string mode = layer.blendMode < std::size(kBlendModes) ? kBlendModes[layer.blendMode]
                                                                               : "number " + std::to_string(layer.blendMode);
            throw ToolError("Layer \"" + layer.name + "\" uses the blend mode " + mode +
                                "; only the normal blend mode can be composed (hide the layer, or name it with a "
                                "leading \"_\" to leave it out)",
                            path);
        }
        if (layer.type == 2)
            throw ToolError("Layer \"" + layer.name + "\" is a tilemap; tilemap layers are not read (hide the layer, "
                            "or name it with a leading \"_\" to leave it out)",
                            path);
    }
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (const AsepriteCel& cel : file.frames[f].cels) {
            const std::string where = ChunkWhere(f, cel.chunk, kCelChunk);
            // Composing uses cel.layer as an index without testing it, so it is checked for all
            // cels, shown or not.
            if (cel.layer >= file.layers.size())
                Damaged(where, "a cel of layer " + std::to_string(cel.layer) + ", which the file does not have", path);
            if (cel.type != 1) continue;
            const auto& target = file.frames[cel.linkedFrame].cels;
            // The target frame must hold a real picture on the same layer. A link to another link
            // is refused, so following one takes a single step.
            const bool found = std::any_of(target.begin(), target.end(), [&](const AsepriteCel& other) {
                return other.layer == cel.layer && other.type != 1;
            });
            if (!found)
                Damaged(where, "a cel linked to frame " + std::to_string(cel.linkedFrame + 1) +
                                   ", which has no picture on its layer",
                        path);
        }
    }
    // What composing every frame inflates: each shown cel whole, a linked cel as the cel it shows.
    // Cels far larger than the canvas, shown again and again through links, would make a small
    // file take hours; the pixels composed stay within four canvases a frame and 256 MiB besides.
    const std::uint64_t canvasBytes = static_cast<std::uint64_t>(file.width) * static_cast<std::uint64_t>(file.height) *
                                      static_cast<std::uint64_t>(BytesPerPixel(file.depth));
    // Ten frames of 100 x 100 at 32 bits allow 10 x 40,000 x 4 = 1,600,000 bytes plus 268,435,456.
    const std::uint64_t composable = std::uint64_t{frames} * canvasBytes * 4 + MaxFramePixelBytes;
    std::uint64_t composed = 0;
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (const AsepriteCel& cel : file.frames[f].cels) {
            const AsepriteLayer& layer = file.layers[cel.layer];
            if (!layer.shown || layer.type != 0) continue;
            const AsepriteCel* source = &cel;
            // If the target frame has several pictures on this layer, the last one counts.
            // ComposeAsepriteFrame picks in the same way; the two must agree or this total would
            // measure the wrong cels.
            if (cel.type == 1)
                for (const AsepriteCel& other : file.frames[cel.linkedFrame].cels)
                    if (other.layer == cel.layer && other.type != 1) source = &other;
            composed += std::uint64_t{source->width} * source->height * BytesPerPixel(file.depth);
        }
        // Tested after each frame, so the message can name the frame at which the limit was
        // passed.
        if (composed > composable)
            throw ToolError("The cels of the .aseprite file hold more pixels than its " + std::to_string(frames) +
                                " frames of " + std::to_string(file.width) + " x " + std::to_string(file.height) +
                                " show (more than " + std::to_string(composable) +
                                " bytes by frame " + std::to_string(f + 1) +
                                ": four canvases a frame and 256 MiB besides); crop the cels to the canvas",
                            path);
    }
    // Guarantees from <= to < frames, so PlayedFrames returns at least one frame and each one it
    // returns exists.
    for (const AsepriteTag& tag : file.tags)
        if (tag.from > tag.to || tag.to >= frames)
            Damaged("tags", "tag \"" + tag.name + "\" spans frames " + std::to_string(tag.from + 1) + " to " +
                                std::to_string(tag.to + 1) + " of " + std::to_string(frames),
                    path);
    return file;
}

namespace {

// The colour of an indexed pixel blended over another at `alpha`, as the nearest palette entry
// that is not the transparent one.
std::uint8_t NearestBlend(const AsepriteFile& file, std::uint8_t under, std::uint8_t over, int alpha) {
    int rgb[3];
    for (int k = 0; k < 3; ++k) {
        const int u = file.palette[4 * under + k];
        const int o = file.palette[4 * over + k];
        // The rounding term takes the sign of the difference, because integer division cuts
        // towards zero. At alpha 128, going from 100 to 200 and from 200 to 100 both give 150.
        rgb[k] = u + ((o - u) * alpha + (o >= u ? 127 : -127)) / 255;
    }
    const std::uint32_t count = std::min<std::uint32_t>(file.colours, 256);
    // The upper pixel's own index is the result if no palette entry qualifies.
    int best = over;
    long bestDistance = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Choosing the transparent entry would turn a blended pixel into a hole.
        if (i == file.transparentIndex) continue;
        long distance = 0;
        for (int k = 0; k < 3; ++k) {
            const long d = rgb[k] - file.palette[4 * i + k];
            distance += d * d;
        }
        // A negative distance means nothing has been found yet. The strict comparison lets the
        // lowest index win a tie.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return static_cast<std::uint8_t>(best);
}

// The normal blend of a colour of `alpha` over a true-colour pixel.
void BlendOver(std::uint8_t* dst, const std::uint8_t rgb[3], int alpha) {
    if (alpha <= 0) return;
    const int da = dst[3];
    // An opaque colour hides what is below, and an empty pixel has no colour worth mixing in, so
    // both cases copy the new colour with its alpha.
    if (alpha >= 255 || da == 0) {
        dst[0] = rgb[0];
        dst[1] = rgb[1];
        dst[2] = rgb[2];
        dst[3] = static_cast<std::uint8_t>(alpha);
        return;
    }
    // The combined coverage of both alphas: 128 over 128 gives 256 - 64 = 192. It is at least
    // `alpha`, so the division below is never by zero.
    const int ra = alpha + da - (alpha * da + 127) / 255;
    for (int k = 0; k < 3; ++k) {
        const int d = dst[k];
        const int s = rgb[k];
        // The new colour weighs alpha / ra: with alpha 128 and ra 192, 200 over 100 gives 100 +
        // (12800 + 96) / 192 = 167.
        dst[k] = static_cast<std::uint8_t>(d + ((s - d) * alpha + (s >= d ? ra / 2 : -ra / 2)) / ra);
    }
    dst[3] = static_cast<std::uint8_t>(ra);
}

}  // namespace

// Draws the frame's shown cels from bottom to top. `file` must come from ParseAseprite and `bytes`
// must be the data it was parsed from, as the cels' offsets are used without further checks.
FramePicture ComposeAsepriteFrame(const AsepriteFile& file, std::span<const std::uint8_t> bytes, std::uint32_t frame,
                                  const std::string& path) {
    if (frame >= file.frames.size())
        throw ToolError("The .aseprite file has no frame " + std::to_string(frame + 1) + " (it has " +
                            std::to_string(file.frames.size()) + ")",
                        path);
    // The cels in the order they are drawn: by layer index plus z-index, then by z-index.
    std::vector<const AsepriteCel*> cels;
    // Groups act through the opacityShown and shown values their children inherit, so just the
    // image layers (type 0) are drawn.
    for (const AsepriteCel& cel : file.frames[frame].cels)
        if (file.layers[cel.layer].shown && file.layers[cel.layer].type == 0) cels.push_back(&cel);
    // Layer 1 with z-index 2 and layer 3 with z-index 0 both come to 3; the smaller z-index goes
    // first, so layer 1 ends up on top. Equal on both counts means the same layer, and the stable
    // sort keeps those in file order.
    std::stable_sort(cels.begin(), cels.end(), [](const AsepriteCel* a, const AsepriteCel* b) {
        const int oa = a->layer + a->zIndex;
        const int ob = b->layer + b->zIndex;
        return oa < ob || (oa == ob && a->zIndex < b->zIndex);
    });

    FramePicture picture;
    const bool indexed = file.depth == 8;
    if (indexed) {
        picture.indexed = IndexedImage(file.width, file.height, file.transparentIndex);
    } else {
        picture.trueColour = true;
        picture.colour = TrueColourImage(file.width, file.height);
    }
    const int bpp = BytesPerPixel(file.depth);
    for (const AsepriteCel* placed : cels) {
        const AsepriteLayer& layer = file.layers[placed->layer];
        // A linked cel shows another frame's cel: its pixels, place and opacity.
        const AsepriteCel* source = placed;
        // Tracks the frame that really holds the pixels, so an error names that chunk and not the
        // link.
        std::uint32_t sourceFrame = frame;
        if (placed->type == 1) {
            sourceFrame = placed->linkedFrame;
            // The layer and the drawing order stay those of the linked cel itself.
            for (const AsepriteCel& other : file.frames[sourceFrame].cels)
                if (other.layer == placed->layer && other.type != 1) source = &other;
        }
        const std::string where = ChunkWhere(sourceFrame, source->chunk, kCelChunk);
        const std::size_t rawBytes = static_cast<std::size_t>(source->width) * source->height * bpp;
        std::vector<std::uint8_t> inflated;
        const std::uint8_t* pixels = bytes.data() + source->data;
        if (source->type == 2) {
            Inflated got = InflateZlib(bytes.subspan(source->data, source->dataBytes), rawBytes);
            if (got.outcome == Inflated::Outcome::NoZlib)
                throw ToolError(
                    "Compressed pictures cannot be read by this build of Spriteloom (it was made without zlib)", path);
            if (got.outcome == Inflated::Outcome::OutOfMemory) throw ToolError("Out of memory", path);
            // The drawing loops index width x height x bpp bytes without a check, so any other
            // outcome has to stop here.
            if (got.outcome != Inflated::Outcome::Exact)
                Damaged(where, "the compressed pixels do not inflate to " + std::to_string(source->width) + " x " +
                                   std::to_string(source->height) + " pixels",
                        path);
            // `inflated` has to live as long as `pixels` points into it, which is why it is
            // declared outside this block.
            inflated = std::move(got.bytes);
            pixels = inflated.data();
        }
        // One opacity for the whole cel, from 0 to 255, with the groups' share already in
        // opacityShown.
        const int alpha = (layer.opacityShown * source->opacity + 127) / 255;
        const bool background = (layer.flags & kBackground) != 0;
        // Only the part on the canvas is drawn.
        const int left = source->x;
        const int top = source->y;
        // Clips in the cel's own coordinates. A 10 wide cel at x = -3 on a 5 wide canvas gives x0
        // = 3 and x1 = 8, so its columns 3 to 7 land on 0 to 4. A cel wholly outside gives x1 <=
        // x0 and draws nothing.
        const int x0 = std::max(0, -left);
        const int y0 = std::max(0, -top);
        const int x1 = std::min<int>(source->width, file.width - left);
        const int y1 = std::min<int>(source->height, file.height - top);
        for (int y = y0; y < y1; ++y) {
            // Rows are as long as the cel is wide, whatever part of it is on the canvas.
            const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * source->width * bpp;
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * bpp;
                const int cx = left + x;
                const int cy = top + y;
                if (indexed) {
                    const std::uint8_t index = p[0];
                    // On a background layer the transparent index counts as an ordinary pixel and
                    // is not skipped.
                    if ((index == file.transparentIndex && !background) || alpha == 0) continue;
                    std::uint8_t& dst = picture.indexed.at(cx, cy);
                    if (alpha >= 255) dst = index;
                    else if (dst == file.transparentIndex) { if (alpha >= 128) dst = index; }
                    else dst = NearestBlend(file, dst, index, alpha);
                } else {
                    std::uint8_t rgb[3];
                    int a;
                    if (bpp == 4) {
                        rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
                        a = p[3];
                    } else {
                        // 16-bit pixels are a grey value and an alpha; the grey fills all three
                        // channels.
                        rgb[0] = rgb[1] = rgb[2] = p[0];
                        a = p[1];
                    }
                    BlendOver(picture.colour.at(cx, cy), rgb, (a * alpha + 127) / 255);
                }
            }
        }
    }
    if (indexed) {
        // The game's transparent colour is index 0: the file's transparent entry moves there.
        const std::uint8_t t = file.transparentIndex;
        IndexedImage& image = picture.indexed;
        image.palette = AsepritePalette(file);
        // Swaps the two indexes instead of just overwriting, so pixels that used 0 keep their
        // colour: with t = 5, 5 becomes 0, 0 becomes 5 and 7 stays. AsepritePalette swaps the same
        // two entries, and the two must change together.
        if (t != 0)
            for (std::uint8_t& p : image.pixels) p = p == t ? 0 : (p == 0 ? t : p);
    }
    return picture;
}

// Turns the file's RGB order into the blue, green, red order of BMP palettes and swaps entry 0
// with the transparent one. The fourth byte stays 0, so the file's alpha is dropped.
BmpPalette AsepritePalette(const AsepriteFile& file) {
    BmpPalette palette{};
    const std::uint32_t t = file.transparentIndex;
    for (std::uint32_t i = 0; i < 256; ++i) {
        const std::uint32_t from = i == 0 ? t : (i == t ? 0 : i);
        palette[4 * i + 0] = file.palette[4 * from + 2];
        palette[4 * i + 1] = file.palette[4 * from + 1];
        palette[4 * i + 2] = file.palette[4 * from + 0];
    }
    return palette;
}

// Lists the frames of one round of the tag in playing order. It expects from <= to, as
// ParseAseprite ensures.
std::vector<std::uint32_t> PlayedFrames(const AsepriteTag& tag) {
    std::vector<std::uint32_t> forward;
    for (std::uint32_t f = tag.from; f <= tag.to; ++f) forward.push_back(f);
    std::vector<std::uint32_t> backward(forward.rbegin(), forward.rend());
    auto there_and_back = [](std::vector<std::uint32_t> there, const std::vector<std::uint32_t>& back) {
        // Adds the way back without its two ends, so no frame shows twice in a row when the round
        // repeats: frames 2 to 5 give 2 3 4 5 4 3. With one or two frames there is nothing in
        // between to add.
        if (back.size() > 2) there.insert(there.end(), back.begin() + 1, back.end() - 1);
        return there;
    };
    switch (tag.direction) {
        case AsepriteDirection::Forward: return forward;
        case AsepriteDirection::Reverse: return backward;
        case AsepriteDirection::PingPong: return there_and_back(forward, backward);
        case AsepriteDirection::PingPongReverse: return there_and_back(backward, forward);
    }
    // Reached only by a direction outside the four cases, which ReadTags refuses.
    return forward;
}

}  // namespace spriteloom::imaging
