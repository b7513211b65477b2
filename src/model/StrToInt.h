#pragma once

#include <cstdint>
#include <string>

namespace spriteloom::model {

// The tool's integer conversion: an optionally signed decimal integer that fits 32 bits, and
// nothing else (no blanks, no other characters). Anything else raises
// ToolError("'<text>' is not a valid integer value").
std::int32_t StrToInt(const std::string& text);

// The same conversion without the exception.
bool TryStrToInt(const std::string& text, std::int32_t& value);

}  // namespace spriteloom::model
