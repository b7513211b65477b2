/*
 * Escapes ASCII control bytes one by one; other bytes, UTF-8 included, pass through.
 */
#include "cli/TerminalText.h"

#include <cstdio>

namespace spriteloom::cli {

std::string TerminalText(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace spriteloom::cli
