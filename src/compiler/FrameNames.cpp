#include "compiler/FrameNames.h"
#include "model/FileNamePart.h"

#include <algorithm>

namespace spriteloom::compiler {

FrameName MakeFrameName(const std::string& path, const std::string& mask) {
    const std::string file = model::FileNamePart(path);
    std::string base = file;
    if (!mask.empty()) {
        // 1-based position L - 5, clamped to 1; two characters, or fewer near the end.
        const std::size_t length = file.size();
        const std::size_t from = length > 6 ? length - 6 : 0;
        base = mask + file.substr(from, 2);
    }
    if (base.size() >= 9 && base.size() <= 11) base.insert(0, 12 - base.size(), '\xCD');
    const std::string name = base.substr(0, 8) + ".pcx";

    FrameName bytes{};  // zero bytes up to the 13th, which is always 0
    std::copy_n(name.begin(), std::min(name.size(), FrameNameSize - 1), bytes.begin());
    return bytes;
}

}  // namespace spriteloom::compiler
