#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace spriteloom::model {

// How many projects the window remembers.
inline constexpr std::size_t RecentProjectsKept = 10;

// The list of recent files after `file` was used: `file` first, each file once, at most
// `kept` of them.
std::vector<std::string> RememberFile(std::vector<std::string> recent, const std::string& file,
                                      std::size_t kept = RecentProjectsKept);

}  // namespace spriteloom::model
