/*
 * Cuts a path after its last separator: "C:\a\b.png" gives "b.png", "b.png" stays whole.
 */
#include "model/FileNamePart.h"

namespace spriteloom::model {

std::string FileNamePart(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace spriteloom::model
