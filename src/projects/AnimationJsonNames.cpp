// The rules of an animation's names: how the engine tells pictures apart, and what UTF-8 text is.
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "projects/AnimationJsonNames.h"
#include "model/JsonReader.h"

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
    if (static_cast<unsigned char>(s[at]) < 0x80) return 1;
    return model::Utf8SequenceLength(s.substr(at));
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
