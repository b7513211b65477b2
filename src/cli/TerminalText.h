#pragma once

#include <string>

namespace spriteloom::cli {

// A line for the terminal. Paths, frame names and texts from a project are the user's bytes:
// control characters are shown as \xHH, so that none can move the cursor, retitle or clear the
// terminal, or break a message into lines.
std::string TerminalText(const std::string& text);

}  // namespace spriteloom::cli
