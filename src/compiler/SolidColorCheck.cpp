#include "compiler/SolidColorCheck.h"

#include <numeric>
#include <string>

#include "imaging/BmpFile.h"

namespace spriteloom::compiler {

std::uint32_t PaletteSum(const imaging::BmpPalette& palette) {
    return std::accumulate(palette.begin(), palette.end(), std::uint32_t{0});
}

bool SolidColorCheck(const model::Workspace& workspace, Prompter& prompter) {
    const auto& entries = workspace.frames.entries();
    if (entries.empty()) return false;
    // The first entry is the reference, whatever it holds.
    const std::int64_t reference = PaletteSum(imaging::ReadBmpPalette(workspace.Resolve(entries[0].text)));
    bool reported = false;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].IsSeparator()) continue;
        const std::int64_t sum = PaletteSum(imaging::ReadBmpPalette(workspace.Resolve(entries[i].text)));
        if (sum < reference - 1024 || sum > reference + 1024) {
            prompter.message("Wrong palette in " + std::to_string(i + 1) + " Frame", "Atantion!");
            reported = true;
        }
    }
    return reported;
}

}  // namespace spriteloom::compiler
