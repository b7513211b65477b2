#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/DefReader.h"
#include "model/Workspace.h"

namespace spriteloom::compiler {

// One file that taking a DEF apart writes.
struct ExtractFile {
    std::string relative;  // to the output folder, '/'-separated; never absolute, never ".."
    std::vector<std::uint8_t> bytes;
};

// What the pictures and the project are written as: 8-bit BMP or 8-bit indexed PNG (the DEF's
// whole palette, indices unchanged); a DefList (NAME.H3L) or the game engine's animation JSON
// (NAME.json, its pictures under NAME/).
enum class ExtractPictures { Bmp, Png };
enum class ExtractProject { DefList, AnimationJson };
struct ExtractForm {
    ExtractPictures pictures = ExtractPictures::Bmp;
    ExtractProject project = ExtractProject::DefList;
};

// Everything taking a DEF apart writes, decided and checked before anything is written.
struct ExtractPlan {
    std::filesystem::path def;     // the DEF file, as given
    std::filesystem::path outDir;  // the output folder, absolute
    // One 8-bit BMP per frame (the frame's whole canvas, in the DEF's palette), in list order;
    // frames of the same name and picture share one file.
    std::vector<ExtractFile> pictures;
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

    std::filesystem::path PathOf(const ExtractFile& file) const { return outDir / file.relative; }
};

// Plans taking `def` (read from `defPath`) apart into `outDir` (absolute). Reads and writes
// nothing.
//
// The project holds what the rebuild needs to match:
//  - Frames are written as the tool's own compile saw them: shadows, light border and the
//    fixed-size crop are already in the pictures, so those options are off (the crop stays on
//    only where it also set the header's size, see below).
//  - The frame names come back through the name rule (first 8 characters of the file name,
//    0xCD in front of 9 to 11 character names, ".pcx"; or the mask and two characters of the
//    file name), so every file is named to give its frame's name again, and a mask is chosen
//    when the names can only have come from one. Frames whose names clash get a suffix
//    ("attackfr-2.bmp") or, where the rule leaves no freedom, a subfolder ("2/a.bmp").
//  - Type 1 keeps the first frame's size as every frame's canvas, while each frame was encoded
//    at its own size; a frame whose own size shows in its record (its lowest stored row is not
//    transparent, it has pixels in column 0 only, it is wholly transparent, or it reaches past
//    the canvas) gets that size back.
//  - A header size other than the first frame's canvas comes from "Fixed Size:".
//  - Group ids: no monster type when they run as the rules count them, else "Custom".
// Names no file name gives back, a DEF type outside $40 to $49, empty groups, frames of another
// encoding type and ids "Custom" cannot hold are warnings. A DEF without frames, or anything the
// project file could not hold (a DEF named with a line break), raises ToolError.
//
// An animation JSON holds only the frames and the group ids: its frames keep their names
// without a mask, and the DEF type and encoding go into `compileFlags`.
ExtractPlan PlanExtract(const DefFile& def, const std::filesystem::path& defPath, const std::filesystem::path& outDir,
                        const ExtractForm& form = {});

}  // namespace spriteloom::compiler
