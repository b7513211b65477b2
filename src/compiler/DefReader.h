#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "compiler/DefContainer.h"
#include "encoders/FrameDecoder.h"
#include "imaging/IndexedImage.h"

namespace spriteloom::compiler {

struct DefFrame {
    std::string name;           // the frame name's bytes up to the first zero (at most 13)
    std::uint32_t offset = 0;   // of the frame record, from the start of the file
    std::uint32_t recordSize = 0;  // 32 + dataSize
    // The decoded record; the stored image carries the DEF's palette, so CanvasOf() does too.
    encoders::DecodedFrame frame;
};

struct DefGroup {
    std::uint32_t id = 0;
    std::uint32_t blockOffset = 0;  // where the group block starts in the file
    std::vector<DefFrame> frames;
};

// A DEF file read back whole.
struct DefFile {
    std::uint64_t fileSize = 0;
    std::uint32_t defType = 0;
    std::uint32_t width = 0;   // defWidth / defHeight of the header
    std::uint32_t height = 0;
    DefPalette paletteRgb{};                     // as stored: red, green, blue per entry
    imaging::BmpPalette palette{};               // the same turned to BMP order, reserved 0
    std::vector<DefGroup> groups;                // groupCount of them, in file order
    // The first byte after the group blocks: where the frame records begin in a DEF this tool
    // compiled.
    std::uint64_t groupBlocksEnd = 0;
};

// Reads a DEF file held in memory: the 784-byte header, the group blocks and every frame record,
// each decoded. Every count, offset and length is checked against the file; a damaged or cut
// file raises ToolError naming the group and frame (counted from 1) and what is wrong, with
// `path` as the detail. Nothing outside `bytes` is read.
DefFile ReadDef(std::span<const std::uint8_t> bytes, const std::string& path);

// Reads the file (opened for reading only) and then as ReadDef.
DefFile ReadDefFile(const std::filesystem::path& path);

}  // namespace spriteloom::compiler
