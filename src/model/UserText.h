#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace spriteloom::model {

// How much of the user's text a message quotes: a value or a name (a setting's text, a group
// id, a file name) ...
inline constexpr std::size_t kQuotedTextLimit = 200;
// ... and a path (the detail of most errors): real paths are far shorter, and a cut one still
// shows its beginning and its file name.
inline constexpr std::size_t kQuotedPathLimit = 1024;

// The user's text as a message quotes it: whole when it has at most `limit` bytes; otherwise
// its first and last limit/2 bytes with a note of how much was left out between them,
// "<beginning>[... N bytes cut ...]<end>", so that the message stays short and a path still
// shows its file name. Cuts fall between UTF-8 sequences, never inside one.
std::string QuoteUserText(std::string_view text, std::size_t limit = kQuotedTextLimit);

}  // namespace spriteloom::model
