#pragma once

#include <string>

namespace spriteloom::model {

// What a byte of the user's may show as on the terminal.
enum class TerminalBytes {
    // Paths and messages: control characters as \xHH, byte by byte (C0 below 0x20, DEL 0x7F,
    // and C1: the bytes 0x80 to 0x9F where they are no part of a UTF-8 character, and the
    // characters U+0080 to U+009F, C2 80 to C2 9F), every other byte as it is, so that UTF-8
    // names read as they are.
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
