#pragma once

#include <string>

namespace spriteloom::model {

// What a byte of the user's may show as on the terminal.
enum class TerminalBytes {
    // Paths and messages: control characters (below 0x20, and 0x7F) as \xHH, every other byte
    // as it is, so that UTF-8 names read as they are.
    Text,
    // Frame names, which are single-byte text of no known code page: printable ASCII as it is,
    // every other byte and the backslash itself as \xHH, so that each byte can be read back.
    SingleByte,
};

// A line for the terminal. Paths, frame names and texts from a project or a DEF are the user's
// bytes: escaped so that none can move the cursor, retitle or clear the terminal, or break a
// message into lines.
std::string TerminalText(const std::string& text, TerminalBytes bytes = TerminalBytes::Text);

}  // namespace spriteloom::model
