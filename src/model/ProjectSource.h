#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "model/FrameList.h"
#include "model/Settings.h"

namespace spriteloom::model {

// A setting of the main window, named by its control.
using SettingControl = std::variant<Combo, Check, Edit>;

// How a message names a setting: the caption the window shows at its control, then what it
// holds, as in `"X:", the absolute X offset` or `"Fixed Size:" X, the fixed width`.
std::string SettingName(SettingControl control);

// Where the list and the settings of a workspace were read from: the project file, the line of
// each setting and the line of each list entry (a separator comes from the line that closes its
// group). A line is told only while what stands there is still what was read from it: a setting
// whose value has changed since has no line any more, nor has an entry once it or an entry above
// it has changed (a frame added, removed or moved). Entries appended after the load have none.
class ProjectSource {
public:
    // Starts over for the project `file`: no line is known.
    void Begin(std::filesystem::path file);

    // `control`, as it stands in `settings` now, was read from `line` (1-based).
    void SettingRead(const Settings& settings, SettingControl control, int line);
    // The last entry of `frames` was read from `line`.
    void EntryRead(const FrameList& frames, int line);

    // The project, empty when nothing was read from one.
    const std::filesystem::path& file() const { return file_; }
    // The line `control` was read from; 0 when it was not or has changed since.
    int SettingLine(const Settings& settings, SettingControl control) const;
    // The line entry `index` of `frames` was read from; 0 when it was not or when it or an entry
    // above it has changed since.
    int EntryLine(const FrameList& frames, int index) const;

private:
    struct SettingRecord {
        SettingControl control;
        int line = 0;
        std::string value;  // as it was read
    };
    std::filesystem::path file_;
    std::vector<SettingRecord> settings_;
    std::vector<int> entryLines_;
    std::vector<std::size_t> entryHashes_;  // of each entry's text as it was read
};

}  // namespace spriteloom::model
