#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/DefReader.h"
#include "imaging/IndexedImage.h"
#include "model/PathText.h"
#include "model/Workspace.h"

namespace spriteloom::compiler {

// One picture file that taking a DEF apart writes: one frame on a canvas. Its bytes are made
// when it is written (PictureFileBytes), one picture at a time, so that a plan costs no memory
// for its pictures.
struct ExtractPicture {
    std::string relative;               // to the output folder, '/'-separated; never absolute, never ".."
    std::size_t group = 0, frame = 0;   // the frame it shows: the first of those that share the file
    std::uint32_t width = 0, height = 0;  // the canvas the frame is drawn on
    std::uint64_t fileSize = 0;         // the size of the file written (PictureFileSize)
};

// A file written as it is planned (the project).
struct ExtractFile {
    std::string relative;
    std::vector<std::uint8_t> bytes;
};

// What the pictures and the project are written as: 8-bit BMP or 8-bit indexed PNG (the DEF's
// whole palette, indices unchanged); a DefList (NAME.H3L) or the game engine's animation JSON
// (NAME.json, its pictures under NAME/); or, with no pictures, one layered animation file
// (NAME.aseprite, compiler/ExtractAseprite).
enum class ExtractPictures { Bmp, Png };
enum class ExtractProject { DefList, AnimationJson, Aseprite };
struct ExtractForm {
    ExtractPictures pictures = ExtractPictures::Bmp;
    ExtractProject project = ExtractProject::DefList;
};

// Everything taking a DEF apart writes, decided and checked before anything is written.
struct ExtractPlan {
    std::filesystem::path def;     // the DEF file, as given
    std::filesystem::path outDir;  // the output folder, absolute
    // One picture per frame (the frame's whole canvas, in the DEF's palette), in list order;
    // frames of the same name and picture share one file.
    std::vector<ExtractPicture> pictures;
    std::uint64_t pictureBytes = 0;  // the pictures' files together
    ExtractFile project;  // NAME.H3L, the DefList text of `workspace`; or NAME.json
    ExtractForm form;
    // What an animation JSON cannot hold and its compile takes as flags ("--def-type", "$42",
    // "--encoding", "1"); empty for a DefList.
    std::vector<std::string> compileFlags;
    // What the project stands for: the frames by paths relative to outDir (which is its working
    // folder), a separator after each group, and the settings that compile them back.
    model::Workspace workspace;
    std::size_t frames = 0;  // the frames taken, every group's
    // A header size other than the first frame's canvas: set by "Fixed Size:", which the
    // project keeps ticked with that size.
    bool fixedSize = false;
    std::uint32_t fixedWidth = 0, fixedHeight = 0;
    // What the project cannot keep, one sentence each (no "warning:" in front).
    std::vector<std::string> warnings;
    // The frames whose file names do not give their names back (PortableNames.h: names
    // Windows cannot hold are made safe; names no file name gives), in list order. The rebuild
    // check compares all but these frames' names.
    struct RenamedFrame {
        std::size_t group = 0, frame = 0;
        std::string name;             // the frame's name in the DEF
        std::string relative;         // the file it is written as
        bool portable = false;        // renamed because Windows could not hold the file's name
        std::uint64_t nameOffset = 0; // where the DEF stores its 13 name bytes
    };
    std::vector<RenamedFrame> renamed;

    std::filesystem::path PathOf(const std::string& relative) const { return outDir / PathFromText(relative); }
};

struct ExtractLimits {
    // The most that the pictures may take together; a plan past it is refused.
    std::uint64_t maxPictureBytes = std::uint64_t{1} << 30;
};

// Plans taking the DEF read by `def` (from `defPath`) apart into `outDir` (absolute). Writes
// nothing; reads the records it needs one at a time (each once, however many frames share it)
// and makes no picture.
//
// The project holds what the rebuild needs to match:
//  - Frames are written as the tool's own compile saw them: shadows, light border and the
//    fixed-size crop are already in the pictures, so those options are off (the crop stays on
//    only where it also set the header's size, see below).
//  - The frame names come back through the name rule (first 8 characters of the file name,
//    0xCD in front of 9 to 11 character names, ".pcx"; or the mask and two characters of the
//    file name), so every file is named to give its frame's name again, and a mask is chosen
//    when the names can only have come from one. Frames whose names clash get a suffix
//    ("attackfr-2.bmp") or, where the rule leaves no freedom, a subfolder ("2/a.bmp"). Frames of
//    the same name whose records hold the same bytes and are drawn on the same canvas share one
//    file.
//  - Type 1 keeps the first frame's size as every frame's canvas, while each frame was encoded
//    at its own size; a frame whose own size shows in its record (its lowest stored row is not
//    transparent, it has pixels in column 0 only, it is wholly transparent, or it reaches past
//    the canvas) gets that size back.
//  - A header size other than the first frame's canvas comes from "Fixed Size:".
//  - Group ids: no monster type when they run as the rules count them, else "Custom".
// Names no file name gives back, a DEF type outside $40 to $49, empty groups, frames of another
// encoding type and ids "Custom" cannot hold are warnings. Refused with ToolError (the DEF as the
// detail), so that nothing at all is written: a DEF without frames, a picture the tool's own BMP
// reader would refuse (no pixels, wider than 65532 or higher than 65535 pixels, more than
// 256 MiB), pictures past `limits`, and anything the project file could not hold (a DEF named
// with a line break).
//
// An animation JSON holds only the frames and the group ids: its frames keep their names
// without a mask, and the DEF type and encoding go into `compileFlags`.
ExtractPlan PlanExtract(const DefReader& def, const std::filesystem::path& defPath, const std::filesystem::path& outDir,
                        const ExtractForm& form = {}, const ExtractLimits& limits = {});

// The picture of a planned file: its frame on its canvas, in the DEF's palette.
imaging::IndexedImage PictureOf(const DefReader& def, const ExtractPicture& picture);

// The bytes of a picture file in `format`: the one place a picture format is chosen.
std::vector<std::uint8_t> PictureFileBytes(ExtractPictures format, const imaging::IndexedImage& picture);
// The size the plan counts for a picture: a BMP's exactly; a PNG's compressed rows stay near it
// at most.
std::uint64_t PictureFileSize(ExtractPictures format, std::uint32_t width, std::uint32_t height);

}  // namespace spriteloom::compiler
