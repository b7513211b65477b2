#include "model/PathText.h"

namespace spriteloom {

// A file name is bytes, whatever they encode.
std::filesystem::path PathFromText(const std::string& text) { return std::filesystem::path(text); }

std::string PathText(const std::filesystem::path& path) { return path.string(); }

}  // namespace spriteloom
