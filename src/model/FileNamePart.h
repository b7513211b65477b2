#pragma once

#include <string>

namespace spriteloom::model {

// The file-name part of a frame path as the tool takes it: what follows the last '/', '\' or
// ':'. Lists made on Windows name their frames with backslashes and drive letters, so all three
// count as separators on every system.
std::string FileNamePart(const std::string& path);

}  // namespace spriteloom::model
