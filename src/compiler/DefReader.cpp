#include "compiler/DefReader.h"

#include <cctype>

#include "model/FileIo.h"
#include "model/ToolError.h"
#include "model/LittleEndian.h"

namespace spriteloom::compiler {

namespace {

using std::to_string;

using model::GetLe32;

std::string GroupText(std::size_t group) { return "Group " + to_string(group + 1); }
std::string FrameText(std::size_t group, std::size_t frame) {
    return GroupText(group) + ", frame " + to_string(frame + 1);
}

// "The record ..." after "Group 1, frame 2: " reads "the record ...".
std::string Lowered(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

DefFile ReadDef(std::span<const std::uint8_t> bytes, const std::string& path) {
    const std::uint64_t size = bytes.size();
    const std::string sizeText = " (size " + to_string(size) + ")";
    auto fail = [&](const std::string& text) { throw ToolError(text, path); };

    if (size < DefHeaderSize)
        fail("The file is " + to_string(size) + " bytes long, shorter than the 784-byte DEF header");
    DefFile def;
    def.fileSize = size;
    def.defType = GetLe32(bytes.data());
    def.width = GetLe32(bytes.data() + 4);
    def.height = GetLe32(bytes.data() + 8);
    const std::uint32_t groupCount = GetLe32(bytes.data() + 12);
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint8_t* rgb = bytes.data() + 16 + 3 * i;
        def.paletteRgb[3 * i] = rgb[0];
        def.paletteRgb[3 * i + 1] = rgb[1];
        def.paletteRgb[3 * i + 2] = rgb[2];
        def.palette[4 * i] = rgb[2];
        def.palette[4 * i + 1] = rgb[1];
        def.palette[4 * i + 2] = rgb[0];
        def.palette[4 * i + 3] = 0;
    }

    // The group blocks: each is checked to lie within the file before it is read, so a count
    // far beyond the file fails at the first block that does not fit.
    std::uint64_t pos = DefHeaderSize;
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        if (pos + GroupBlockHeadSize > size)
            fail(GroupText(g) + " of " + to_string(groupCount) + ": its block at offset " + to_string(pos) +
                 " runs past the end of the file" + sizeText);
        DefGroup group;
        group.blockOffset = static_cast<std::uint32_t>(pos);
        group.id = GetLe32(bytes.data() + pos);
        const std::uint32_t frameCount = GetLe32(bytes.data() + pos + 4);
        const std::uint64_t blockSize = GroupBlockHeadSize + std::uint64_t{17} * frameCount;
        if (pos + blockSize > size)
            fail(GroupText(g) + ": its " + to_string(frameCount) + " frames need a block of " +
                 to_string(blockSize) + " bytes at offset " + to_string(pos) +
                 ", which runs past the end of the file" + sizeText);
        const std::uint8_t* names = bytes.data() + pos + GroupBlockHeadSize;
        const std::uint8_t* offsets = names + FrameNameSize * frameCount;
        group.frames.resize(frameCount);
        for (std::uint32_t f = 0; f < frameCount; ++f) {
            DefFrame& frame = group.frames[f];
            const char* name = reinterpret_cast<const char*>(names + FrameNameSize * f);
            std::size_t length = 0;
            while (length < FrameNameSize && name[length] != '\0') ++length;
            frame.name.assign(name, length);
            frame.offset = GetLe32(offsets + 4 * f);
        }
        def.groups.push_back(std::move(group));
        pos += blockSize;
    }
    def.groupBlocksEnd = pos;

    // The frame records.
    for (std::size_t g = 0; g < def.groups.size(); ++g) {
        for (std::size_t f = 0; f < def.groups[g].frames.size(); ++f) {
            DefFrame& frame = def.groups[g].frames[f];
            const std::string where = FrameText(g, f) + ": ";
            const std::uint64_t at = frame.offset;
            if (at < def.groupBlocksEnd)
                fail(where + "the record offset " + to_string(at) +
                     " lies inside the header and group blocks, which end at offset " +
                     to_string(def.groupBlocksEnd));
            if (at + 32 > size)
                fail(where + "the record at offset " + to_string(at) + " runs past the end of the file" + sizeText);
            const std::uint32_t dataSize = GetLe32(bytes.data() + at);
            const std::uint64_t recordSize = 32 + std::uint64_t{dataSize};
            if (at + recordSize > size)
                fail(where + "the record of " + to_string(recordSize) + " bytes at offset " + to_string(at) +
                     " runs past the end of the file" + sizeText);
            frame.recordSize = static_cast<std::uint32_t>(recordSize);
            try {
                frame.frame = encoders::DecodeFrameRecord(bytes.subspan(at, recordSize));
            } catch (const ToolError& e) {
                fail(FrameText(g, f) + " (record at offset " + to_string(at) + "): " + Lowered(e.text()));
            }
            frame.frame.stored.palette = def.palette;
        }
    }
    return def;
}

DefFile ReadDefFile(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    return ReadDef(bytes, path.string());
}

}  // namespace spriteloom::compiler
