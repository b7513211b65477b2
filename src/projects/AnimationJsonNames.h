#pragma once

// The rules of an animation's names, in every build (with or without the JSON library): how the
// game's engine tells pictures apart, and UTF-8 text, which every JSON the tool writes is.

#include <string>
#include <string_view>

namespace spriteloom::projects {

// How the engine tells pictures apart: the name lower-cased, less a picture file's ending
// (".png", ".bmp", ...). Two frames of one key are one picture to it.
std::string EnginePictureKey(std::string_view name);
// The same for a DEF the engine finds: the name lower-cased, less a ".def" ending.
std::string EngineDefKey(std::string_view name);

// Whether `text` is valid UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(std::string_view text);
// The bytes of `text` that are not UTF-8, in hex ("0xE9, 0xFF"), for messages.
std::string NonUtf8Bytes(std::string_view text);
// `text` with U+FFFD in place of each byte that is not part of valid UTF-8.
std::string Utf8WithReplacements(std::string_view text);

}  // namespace spriteloom::projects
