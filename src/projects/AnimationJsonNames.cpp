// The rules of an animation's names that hold in every build, with or without the JSON library:
// how the engine tells pictures apart, and what UTF-8 text is.
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "projects/AnimationJsonNames.h"

namespace spriteloom::projects {

namespace {

bool IsPictureEnding(std::string ending) {
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".bmp" || ending == ".png" || ending == ".pcx" || ending == ".jpg" || ending == ".gif" ||
           ending == ".tga";
}

// The length of the UTF-8 sequence at `at`, 0 when the byte there starts none (a byte past
// ASCII that is no lead byte, a cut or overlong sequence, a surrogate, past U+10FFFF).
std::size_t SequenceAt(std::string_view s, std::size_t at) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    std::uint32_t min = 0, cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, min = 0x80, cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, min = 0x800, cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, min = 0x10000, cp = c & 0x07u;
    } else {
        return 0;
    }
    if (s.size() - at < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string EnginePictureKey(std::string_view name) {
    std::string key(name);
    const std::size_t dot = key.rfind('.');
    const std::size_t slash = key.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || slash < dot) && IsPictureEnding(key.substr(dot)))
        key.resize(dot);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string EngineDefKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t slash = key.find_last_of("/\\");
    if (key.size() >= 4 && key.compare(key.size() - 4, 4, ".def") == 0 &&
        (slash == std::string::npos || slash + 1 < key.size() - 4))
        key.resize(key.size() - 4);
    return "def:" + key;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = SequenceAt(text, at);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

std::string NonUtf8Bytes(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = SequenceAt(text, at);
        if (n > 0) {
            at += n;
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(text[at]));
        out += (out.empty() ? "" : ", ") + std::string(hex);
        ++at;
    }
    return out;
}

std::string Utf8WithReplacements(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = SequenceAt(text, at);
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++at;
        } else {
            out.append(text.substr(at, n));
            at += n;
        }
    }
    return out;
}

}  // namespace spriteloom::projects
