#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Workspace.h"

namespace spriteloom::compiler {

// Frames counted from 1 in list order, separators not counted: every frame, none, or a list
// of numbers and ranges ("1,3-5").
struct FrameSelection {
    bool all = false;
    std::vector<std::pair<int, int>> ranges;  // first and last, both counted; empty and not all: none

    bool Contains(int frame) const;
    int Last() const;  // the highest frame named, 0 for none
};

// An absolute offset ("X:" / "Y:" ticked and its value), or the offset found by the encoder
// ("Auto", the box unticked).
struct OffsetSetting {
    bool absolute = false;
    std::int32_t value = 0;
};

struct FixedSizeSetting {
    bool on = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The settings of a compile given on the command line, each over what the input set (a
// project's header, or the window's start values for an animation file or a folder). What is
// not given stays as the input has it. Each is set as the window's control holds it, without
// the change reactions of the combo boxes (as loading a project sets them); the check boxes'
// click reactions run (the fixed-size and offset fields follow their boxes).
struct SettingsOverride {
    std::optional<std::uint32_t> defType;        // --def-type: "Formats" (defType)
    std::optional<int> encoding;                 // --encoding: "Type" (encoding)
    std::optional<bool> shadow;                  // --shadow / --no-shadow: "Generate Shadow " (shadow)
    std::optional<FrameSelection> border;        // --border: "Create Light border" (lightBorder) and the marks
    std::optional<FixedSizeSetting> fixedSize;   // --fixed-size / --no-fixed-size: "Fixed Size:" (fixedSize, fixedWidth, fixedHeight)
    std::optional<OffsetSetting> offsetX;        // --offset-x: "X:" (fixedOffsetX, offsetX)
    std::optional<OffsetSetting> offsetY;        // --offset-y: "Y:" (fixedOffsetY, offsetY)
    std::optional<std::string> mask;             // --mask: the frame-name mask (nameMask)
    std::optional<int> monsterType;              // --monster-type: "Type of monster" (monsterType)
    std::optional<std::vector<std::uint8_t>> groupIds;  // --group-ids: the ids of "Custom"
    std::optional<bool> paletteCheck;            // --palette-check: "Check For SolidColor" (paletteCheck)
    std::optional<bool> anyRuns;                 // --runs any / --runs tool: type-1 runs (anyRuns)

    bool empty() const;
};

// The texts of the flags; nothing for a text that is none of its forms.
// "$42", "0x42" or "42": 40 to 49 in hexadecimal.
std::optional<std::uint32_t> ParseDefType(std::string_view text);
// "all", "none", or numbers of 1 or more and ranges "3-5" separated by commas.
std::optional<FrameSelection> ParseFrameSelection(std::string_view text);
// "450x400" (or "450X400"): a width and a height of 1 or more.
std::optional<FixedSizeSetting> ParseFixedSize(std::string_view text);
// A whole number (32 bits, signed), or "auto".
std::optional<OffsetSetting> ParseOffset(std::string_view text);
// An item of "Type of monster", 0 to 14, or "custom" (14).
std::optional<int> ParseMonsterType(std::string_view text);
// 1 to 22 ids of 0 to 255 separated by commas.
std::optional<std::vector<std::uint8_t>> ParseGroupIds(std::string_view text);
// "any" (runs of any index where shorter: true) or "tool" (the tool's coding: false).
std::optional<bool> ParseRuns(std::string_view text);

// The settings flags of a compile command as its words ("--def-type", "$42", "--encoding", "1"),
// read as the command line reads them. Raises ToolError for a word that is no settings flag or
// a value that is none of its forms.
SettingsOverride SettingsOverrideFromFlags(const std::vector<std::string>& words);

// Sets `override` over the workspace's settings, marks and group ids. --group-ids without
// --monster-type selects "Custom". Raises ToolError (the input as the detail when the
// workspace was read from a project) when the input does not fit: --border naming a frame the
// list does not have, or --group-ids whose count differs from the list's groups while the
// monster type is "Custom".
void ApplySettingsOverride(model::Workspace& workspace, const SettingsOverride& override,
                           const std::string& input);

}  // namespace spriteloom::compiler
