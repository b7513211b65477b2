#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace spriteloom::model {

// The tool's integer conversion: an optionally signed decimal integer that fits 32 bits, and
// nothing else (no blanks, no other characters). Anything else raises
// ToolError(NotAnIntegerText(text)).
std::int32_t StrToInt(const std::string& text);

// The same conversion without the exception.
bool TryStrToInt(const std::string& text, std::int32_t& value);

// The message for a text that is no integer: "'<text>' is not a valid integer value", the text
// quoted as QuoteUserText cuts it.
std::string NotAnIntegerText(std::string_view text);

}  // namespace spriteloom::model
