#pragma once

#include <QString>
#include <filesystem>

#include "model/PathText.h"

namespace spriteloom::app {

// The window's texts (what a file dialog, a drop, a menu or a field gives) are Unicode, and the
// core's texts of paths are UTF-8. A text of the window becomes a path only through this
// PathFromText, a text of the core only through spriteloom::PathFromText (both are seen here),
// and a path becomes a text of the window through PathQText.
using spriteloom::PathFromText;
inline std::filesystem::path PathFromText(const QString& text) { return spriteloom::PathFromText(text.toStdString()); }
inline QString PathQText(const std::filesystem::path& path) { return QString::fromStdString(PathText(path)); }

}  // namespace spriteloom::app
