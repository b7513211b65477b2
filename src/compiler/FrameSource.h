#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "compiler/DefReader.h"
#include "imaging/FrameFile.h"
#include "imaging/FramePicture.h"
#include "model/FrameList.h"

namespace spriteloom::compiler {

// A frame of a list as every reader of frames takes it: the file its entry names, resolved,
// and where in that file its picture is (model::FrameSource).
struct FrameInput {
    std::filesystem::path file;
    model::FrameSource source;
    // "file" as a message names it: the path, and the DEF frame and the flips where there are.
    std::string Label() const { return model::FrameEntryLabel(file.string(), source); }
};

// The DEFs that a reader of frame after frame takes frames from, each opened (its index read and
// its records checked) once while it stays among the last kMaxOpen opened: a list that takes
// frames from many DEFs holds no more files open than that. One thread uses it at a time.
class DefReaders {
public:
    static constexpr std::size_t kMaxOpen = 8;
    // The reader of `file`; valid until the next call.
    const DefReader& Open(const std::filesystem::path& file);

private:
    std::map<std::filesystem::path, DefReader> open_;
};

// The picture of a frame: the file's (imaging::ReadFramePicture), or the frame of the DEF as the
// game's engine draws it, on its full size (the record's fullWidth x fullHeight, its stored area
// at its margins, index 0 around it) in the DEF's palette; then turned as the source asks: rows
// mirrored, rows upside down, or both (a half turn). Raises ToolError naming the file for a DEF
// that cannot be read, a group id it lacks and a frame past its group's end.
// `readers`, when given, keeps the DEFs open for the next frames.
imaging::FramePicture ReadSourcePicture(const FrameInput& frame, DefReaders* readers = nullptr);

// What the head of a frame says (imaging::ReadFrameHead): a DEF frame is indexed, of its full
// size, and a read of it takes its record. A DEF's index is read for it, not its pixels.
imaging::FrameHead ReadSourceHead(const FrameInput& frame, DefReaders* readers = nullptr);

// The palette a frame's pixels are drawn with: an indexed file's, a DEF's; nothing for a
// true-colour file.
std::optional<imaging::BmpPalette> ReadSourcePalette(const FrameInput& frame);

// Whether a DEF frame drawn with `own` keeps its indices on the run's `palette`: the two hold the
// same colours at 8 to 255 (0 to 7 are the game's special colours, drawn by their index).
bool SameDrawingPalette(const imaging::BmpPalette& own, const imaging::BmpPalette& palette);

// The colours a frame adds to a palette built from true-colour frames: a true-colour file's
// picture, a DEF frame's pixels of 8 to 255 as opaque colours (0 to 7 transparent); nothing for
// an indexed file, which keeps its indices.
std::optional<imaging::TrueColourImage> SourceColours(const FrameInput& frame, imaging::FramePicture picture);

// A frame's picture on the run's palette: a file's as imaging::ToIndexedFrame puts it; a DEF
// frame keeps its indices when its palette draws as the run's (SameDrawingPalette), else its
// pixels of 8 to 255 are put onto the palette by their colour as a true-colour picture's are
// (imaging::MapOntoPalette: exactly, or the nearest entry when the mapping says so; a missing
// colour is refused with imaging::MissingColours), and 0 to 7 keep their index.
imaging::IndexedImage ToRunFrame(imaging::FramePicture picture, const FrameInput& frame,
                                 const imaging::ColourMapping& mapping, std::uint64_t* nearestPixels = nullptr,
                                 std::uint64_t* softPixels = nullptr,
                                 imaging::FourthByte* fourthByte = nullptr);

// ReadSourcePicture, then ToRunFrame.
imaging::IndexedImage ReadSourceImage(const FrameInput& frame, const imaging::ColourMapping& mapping,
                                      std::uint64_t* nearestPixels = nullptr, std::uint64_t* softPixels = nullptr,
                                      imaging::FourthByte* fourthByte = nullptr, DefReaders* readers = nullptr);

// Turns a picture as `source` asks (its flips; its DEF frame is not read here).
void FlipPicture(imaging::FramePicture& picture, const model::FrameSource& source);

}  // namespace spriteloom::compiler
