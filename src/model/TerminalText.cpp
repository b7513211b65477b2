/*
 * Escapes user text for the terminal byte by byte: one predicate decides which bytes stay, and
 * each other byte becomes four characters such as \x1b.
 */
#include "model/TerminalText.h"

#include <cstdio>

namespace spriteloom::model {

namespace {

bool ShownAsItIs(unsigned char byte, TerminalBytes bytes) {
    if (byte < 0x20 || byte == 0x7F) return false;
    return bytes == TerminalBytes::Text || (byte < 0x7F && byte != '\\');
}

}  // namespace

std::string TerminalText(const std::string& text, TerminalBytes bytes) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // As a signed char, 0xE9 would reach %02x as a negative int and print ffffffe9.
        const auto byte = static_cast<unsigned char>(c);
        if (ShownAsItIs(byte, bytes)) {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    return out;
}

}  // namespace spriteloom::model
