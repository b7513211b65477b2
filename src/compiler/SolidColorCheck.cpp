#include "compiler/SolidColorCheck.h"

#include <numeric>
#include <optional>
#include <string>

#include "compiler/CompilePlan.h"
#include "imaging/FrameFile.h"

namespace spriteloom::compiler {

std::uint32_t PaletteSum(const imaging::BmpPalette& palette) {
    return std::accumulate(palette.begin(), palette.end(), std::uint32_t{0});
}

bool SolidColorCheck(const model::Workspace& workspace, Prompter& prompter) {
    if (workspace.frames.entries().empty()) return false;
    // The first entry is the reference, whatever it holds: its palette, or for a true-colour
    // frame the palette the compile builds from all true-colour frames.
    return SolidColorCheck(workspace, ReadRunPalette(workspace).palette, prompter);
}

bool SolidColorCheck(const model::Workspace& workspace, const imaging::BmpPalette& first, Prompter& prompter) {
    const auto& entries = workspace.frames.entries();
    const std::int64_t reference = PaletteSum(first);
    bool reported = false;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].IsSeparator()) continue;
        // A true-colour frame has no palette of its own: it is put onto the DEF's. So is a frame of
        // another DEF whose palette differs (by its colours), and one whose palette is the same
        // keeps its indices.
        if (entries[i].source.defFrame) continue;
        const std::filesystem::path file = workspace.Resolve(entries[i].text);
        const std::optional<imaging::BmpPalette> palette = imaging::ReadFramePalette(file);
        if (!palette) continue;
        const std::int64_t sum = PaletteSum(*palette);
        if (sum < reference - 1024 || sum > reference + 1024) {
            // The position as the tool counts it, and the file, so that the frame can be found.
            prompter.message("Wrong palette in " + std::to_string(i + 1) + " Frame", "Atantion!", file.string());
            reported = true;
        }
    }
    return reported;
}

}  // namespace spriteloom::compiler
