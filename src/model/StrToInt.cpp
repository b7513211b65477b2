/*
 * Converts user text to a signed 32-bit integer with a single digit scan; the throwing form wraps
 * that scan, so both accept exactly the same texts.
 */
#include "model/StrToInt.h"

#include "model/ToolError.h"
#include "model/UserText.h"

namespace spriteloom::model {

bool TryStrToInt(const std::string& text, std::int32_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Stopping here keeps v far from 64-bit overflow however many digits follow. 2147483648
        // itself must pass, because "-2147483648" fits once the sign is applied below.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

std::int32_t StrToInt(const std::string& text) {
    std::int32_t value = 0;
    if (!TryStrToInt(text, value)) throw ToolError(NotAnIntegerText(text));
    return value;
}

std::string NotAnIntegerText(std::string_view text) {
    return "'" + QuoteUserText(text) + "' is not a valid integer value";
}

}  // namespace spriteloom::model
