#include "model/TerminalText.h"

#include <cstddef>
#include <cstdio>

namespace spriteloom::model {

namespace {

bool Continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The length of the well-formed UTF-8 sequence that starts at `at` (no overlong form, no
// surrogate, nothing past U+10FFFF), or 0 when none starts there.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t left = text.size() - at;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!Continuation(byte(at + i))) return 0;
    }
    return length;
}

// A control character: C0 (below 0x20), DEL, and C1 (0x80 to 0x9F, which terminals take as
// ESC and a letter: 0x9B opens a control sequence as ESC [ does).
bool Control(unsigned char byte) { return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F); }

void Escape(std::string& out, unsigned char byte) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    out += escaped;
}

// One byte: as \xHH when `escaped`, else as it is.
void Put(std::string& out, char byte, bool escaped) {
    if (escaped) {
        Escape(out, static_cast<unsigned char>(byte));
    } else {
        out += byte;
    }
}

}  // namespace

std::string TerminalText(const std::string& text, TerminalBytes bytes) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (bytes == TerminalBytes::SingleByte) {
            Put(out, text[i], byte < 0x20 || byte >= 0x7F || byte == '\\');
            ++i;
            continue;
        }
        // A character of UTF-8 is shown as it is, but for the C1 controls (U+0080 to U+009F,
        // C2 80 to C2 9F), which are escaped byte by byte. ASCII, and a byte of no such
        // character (a name in a single-byte code page), is shown as it is but for the controls.
        const std::size_t length = byte < 0x80 ? 0 : Utf8SequenceAt(text, i);
        if (length == 0) {
            Put(out, text[i], Control(byte));
            ++i;
            continue;
        }
        const bool c1 = length == 2 && byte == 0xC2 && Control(static_cast<unsigned char>(text[i + 1]));
        for (std::size_t k = 0; k < length; ++k) Put(out, text[i + k], c1);
        i += length;
    }
    return out;
}

}  // namespace spriteloom::model
