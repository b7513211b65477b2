#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "imaging/FramePicture.h"
#include "model/FileIo.h"
#include "model/FrameSize.h"

namespace spriteloom::imaging {

// Any frame file, chosen by its first bytes (the PNG signature, or "BM" and the bit count),
// whatever its name ends in; a file with neither is read as the name says (".png" in any case:
// refused as a damaged PNG; otherwise as a BMP, with the BMP reader's refusal).
//  - PNG: DecodePng (indexed, or true colour);
//  - BMP of 24 or 32 bits: true colour (DecodeTrueColourBmp);
//  - any other BMP: the 8-bit reader (DecodeBmp, ReadBmpFrame), with its refusals.
FramePicture DecodeFramePicture(std::span<const std::uint8_t> bytes, const std::string& path);
FramePicture ReadFramePicture(const std::filesystem::path& path);

// The width and height of a frame file of any kind, reading only its head.
model::FrameSize ReadFrameSize(const std::filesystem::path& path);

// What the head of a frame file says about the picture it holds, before its pixels are read.
struct FrameHead {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool trueColour = false;     // put onto the DEF's palette (24/32-bit BMP; RGB, RGBA or grey PNG)
    std::uint64_t fileBytes = 0; // what reading the frame file takes: the file, or as far as a BMP's head says
    // The file's identity as its head was read, where the open gives it (ReadOnlyFile::identity);
    // nothing for a frame inside another file.
    std::optional<FileIdentity> identity;
};

// Reads the head of a frame file of any kind (its first bytes and its size). Raises ToolError
// naming the file as the readers do for a head they refuse.
FrameHead ReadFrameHead(const std::filesystem::path& path);

// The head of a plain frame file (a BMP or a PNG, chosen by its first bytes as DecodeFramePicture
// chooses) read from a file already open, so that its pixels can be read later from the same
// open file: what ReadFrameHead gives for it, the identity as the file was opened included.
// Raises ToolError naming `path` as the readers do for a head they refuse.
FrameHead ReadOpenFrameHead(ReadOnlyFile& file, const std::string& path);

// The palette of an indexed frame file (8-bit BMP, indexed PNG); nothing for a true-colour one.
std::optional<BmpPalette> ReadFramePalette(const std::filesystem::path& path);

// How a compile puts a true-colour frame onto the DEF's palette.
struct ColourMapping {
    BmpPalette palette{};  // the DEF's palette, BMP order
    bool nearest = false;  // colours it lacks take the nearest entry of 8 to 255
    int alphaThreshold = 0;  // partly transparent colours: 0 refused, else below it transparent (MapOntoPalette)
};

// A frame file as the encoders take it: an indexed frame as it is, a true-colour frame put onto
// `mapping.palette` (MapOntoPalette). `nearestPixels`, when given, receives how many pixels took
// the nearest colour; `softPixels`, how many partly transparent coloured pixels the alpha
// threshold made transparent or opaque; `fourthByte`, which rule decided a 32-bit BI_RGB BMP's
// fourth byte (imaging/TrueColourBmp).
IndexedImage DecodeFrameImage(std::span<const std::uint8_t> bytes, const std::string& path,
                              const ColourMapping& mapping, std::uint64_t* nearestPixels = nullptr,
                              std::uint64_t* softPixels = nullptr, FourthByte* fourthByte = nullptr);
IndexedImage ReadFrameImage(const std::filesystem::path& path, const ColourMapping& mapping,
                            std::uint64_t* nearestPixels = nullptr, std::uint64_t* softPixels = nullptr,
                            FourthByte* fourthByte = nullptr);
// DecodeFrameImage into `into`, whose storage an 8-bit BMP reuses (a compile decodes every
// frame of a thread into one picture).
void DecodeFrameImage(std::span<const std::uint8_t> bytes, const std::string& path, const ColourMapping& mapping,
                      std::uint64_t* nearestPixels, IndexedImage& into, std::uint64_t* softPixels = nullptr,
                      FourthByte* fourthByte = nullptr);
IndexedImage ToIndexedFrame(FramePicture picture, const std::string& path, const ColourMapping& mapping,
                            std::uint64_t* nearestPixels = nullptr, std::uint64_t* softPixels = nullptr,
                            FourthByte* fourthByte = nullptr);

struct SpriteSheet;
// The picture a sprite sheet's JSON (at `json`) names: beside the JSON. Raises ToolError naming
// the JSON when it names a frame inside another file (a sheet of its own frames).
std::filesystem::path SpriteSheetPicture(const std::filesystem::path& json, const SpriteSheet& sheet);

// The files a frame is read from: the frame file itself; for a frame inside another file
// (imaging/FrameReference), that file, and a sprite sheet's picture as its JSON names it (the
// JSON alone when it cannot be read).
std::vector<std::filesystem::path> FilesOfFrame(const std::filesystem::path& path);

// Whether a frame path names a PNG by its ending (".png" in any case).
bool HasPngEnding(const std::string& path);

}  // namespace spriteloom::imaging
