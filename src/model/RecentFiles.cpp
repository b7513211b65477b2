/*
 * Puts a used file at the front of a recent list and trims the list's end.
 */
#include "model/RecentFiles.h"

#include <algorithm>

namespace spriteloom::model {

std::vector<std::string> RememberFile(std::vector<std::string> recent, const std::string& file, std::size_t kept) {
    // Names are compared as exact text, so differently spelled paths stay separate entries.
    recent.erase(std::remove(recent.begin(), recent.end(), file), recent.end());
    recent.insert(recent.begin(), file);
    if (recent.size() > kept) recent.resize(kept);
    return recent;
}

}  // namespace spriteloom::model
