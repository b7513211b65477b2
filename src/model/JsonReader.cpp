/*
 * Reads JSON from a text view by moving a cursor through it, and throws at the first thing that
 * does not fit. A caller asks Peek for the kind of value and then calls the matching reader, which
 * steps over leading space and leaves the cursor just past what it took. The header's Object and
 * Array templates rely on Enter, Expect and More here to walk members. Cursor, line count and line
 * start have to move together, because errors are placed by them. The free functions at the end
 * use no reader state: they turn number text into an integer and check or write UTF-8.
 */
#include "model/JsonReader.h"

#include <cstdio>
#include <cstdlib>

namespace spriteloom::model {

namespace {

// The text is four characters and a terminator, as in 0x0A, so 8 bytes hold it.
std::string HexByte(unsigned char c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", c);
    return buffer;
}

}  // namespace

// The place comes from the cursor, so callers leave it on the offending byte. Columns count bytes
// from 1: with the line starting at offset 3 and the cursor at 9, this says column 7.
void JsonReader::Syntax(const std::string& what) const {
    throw ToolError(prefix_ + "line " + std::to_string(line_) + ", column " + std::to_string(pos_ - lineStart_ + 1) +
                        ": " + what,
                    path_);
}

// Takes the line as an argument because String has already moved past the key when the repeat is
// noticed.
void JsonReader::TwiceGiven(const std::string& key, std::size_t line) const {
    throw ToolError(prefix_ + "line " + std::to_string(line) + ": the key \"" + Printable(key) +
                        "\" is given twice in one object",
                    path_);
}

void JsonReader::Enter() {
    // Object and Array lower the count again after their closing character. Since Skip recurses
    // through them, this limit also bounds its call stack.
    if (++depth_ > kMaxJsonDepth)
        throw ToolError(prefix_ + "its values are nested more than " + std::to_string(kMaxJsonDepth) + " deep", path_);
}

void JsonReader::Space() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        // A "\r\n" pair counts as one line, by its '\n' alone.
        if (c == '\n') {
            ++pos_;
            ++line_;
            lineStart_ = pos_;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++pos_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
            while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
            const std::size_t end = text_.find("*/", pos_ + 2);
            // The cursor has not moved yet, so the message points at where the comment opens.
            if (end == std::string_view::npos) Syntax("a comment is not closed");
            // The cursor jumps over the comment, so its line breaks are counted here or later
            // errors would name the wrong line.
            for (std::size_t i = pos_; i < end; ++i)
                if (text_[i] == '\n') {
                    ++line_;
                    lineStart_ = i + 1;
                }
            pos_ = end + 2;
        } else {
            return;
        }
    }
}

// Takes nothing but leading space. The first character only suggests the kind: a 't' gives
// Literal, and Literal itself then checks the whole word.
JsonKind JsonReader::Peek() {
    Space();
    if (pos_ >= text_.size()) Syntax("the text ends where a value is expected");
    const char c = text_[pos_];
    if (c == '"') return JsonKind::String;
    if (c == '{') return JsonKind::Object;
    if (c == '[') return JsonKind::Array;
    if (c == '-' || (c >= '0' && c <= '9')) return JsonKind::Number;
    if (c == 't' || c == 'f' || c == 'n') return JsonKind::Literal;
    return JsonKind::None;
}

void JsonReader::Expect(char c, const char* what) {
    Space();
    if (pos_ >= text_.size() || text_[pos_] != c) Syntax(std::string("expected ") + what);
    ++pos_;
}

// After '{' or '[' and after each member: true while another member follows (a comma before the
// closing character is allowed).
bool JsonReader::More(char close, bool first) {
    Space();
    if (pos_ < text_.size() && text_[pos_] == close) {
        ++pos_;
        return false;
    }
    // No comma is wanted before the first member. In "[,1]" the comma is left in place, and Skip,
    // for one, refuses it as a value.
    if (!first) {
        if (pos_ >= text_.size() || text_[pos_] != ',') Syntax(std::string("expected ',' or '") + close + "'");
        ++pos_;
        Space();
        // A closing character right after the comma ends the list, so "[1,]" has one element.
        if (pos_ < text_.size() && text_[pos_] == close) {
            ++pos_;
            return false;
        }
    }
    return true;
}

std::string JsonReader::String() {
    Expect('"', "'\"'");
    std::string out;
    while (true) {
        // The bytes up to the next quote, backslash, control character or non-ASCII byte as
        // they stand.
        const std::size_t from = pos_;
        // Plain ASCII is copied in whole runs; whatever stops the run is dealt with below, one
        // case per turn of the outer loop.
        while (pos_ < text_.size()) {
            const unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++pos_;
        }
        out.append(text_.substr(from, pos_ - from));
        if (pos_ >= text_.size()) Syntax("a text is not closed");
        const unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            ++pos_;
            return out;
        }
        // This refuses raw line breaks too, which is why the method never has to update the line
        // count.
        if (c < 0x20) Syntax("a control character stands in a text (write it as an escape)");
        if (c == '\\') {
            if (pos_ + 1 >= text_.size()) Syntax("a text is not closed");
            const char e = text_[pos_ + 1];
            pos_ += 2;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                // CodePoint starts with the cursor just past the 'u' and may take a second escape
                // for a surrogate pair.
                case 'u': AppendUtf8(out, CodePoint()); break;
                // Steps back so that the reported column is that of the backslash.
                default: pos_ -= 2; Syntax(std::string("unknown escape \\") + e);
            }
            continue;
        }
        // Only bytes of 0x80 or more get here, so a length of 0 means a malformed sequence.
        const std::size_t n = Utf8SequenceLength(text_.substr(pos_));
        if (n == 0) Syntax("the text is not valid UTF-8 (byte " + HexByte(c) + ")");
        out.append(text_.substr(pos_, n));
        pos_ += n;
    }
}

std::string JsonReader::Number() {
    Space();
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    // Steps over a run of digits and tells whether there was one. Each part needs its own: "-",
    // "1." and "1e+" are all refused.
    auto digits = [&] {
        const std::size_t from = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ > from;
    };
    if (!digits()) Syntax("a number has no digits");
    if (pos_ < text_.size() && text_[pos_] == '.') {
        ++pos_;
        if (!digits()) Syntax("a number has no digits after its point");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (!digits()) Syntax("a number has no digits in its exponent");
    }
    return std::string(text_.substr(start, pos_ - start));
}

JsonLiteral JsonReader::Literal() {
    Space();
    // At the end of the text substr gives an empty view, which matches none of the words.
    for (const auto& [word, literal] : {std::pair{std::string_view("true"), JsonLiteral::True},
                                        std::pair{std::string_view("false"), JsonLiteral::False},
                                        std::pair{std::string_view("null"), JsonLiteral::Null}}) {
        if (text_.substr(pos_, word.size()) == word) {
            pos_ += word.size();
            return literal;
        }
    }
    Syntax("expected a value");
}

// Goes through the ordinary readers and drops their results, so an unwanted value meets the same
// checks, repeated keys included.
void JsonReader::Skip() {
    switch (Peek()) {
        case JsonKind::String: String(); break;
        case JsonKind::Number: Number(); break;
        case JsonKind::Literal: Literal(); break;
        case JsonKind::Object: Object([&](const std::string&) { Skip(); }); break;
        case JsonKind::Array: Array([&] { Skip(); }); break;
        case JsonKind::None: Syntax("expected a value");
    }
}

std::string JsonReader::Printable(const std::string& key) {
    std::string out;
    // The byte must be unsigned: as a negative char, a UTF-8 byte would pass for a control
    // character and be escaped.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Expects the cursor on the first digit and moves it only once all four are good. Each digit
// shifts the earlier ones up by 4 bits, so "00E9" gives 0xE9.
std::uint32_t JsonReader::Hex4() {
    if (pos_ + 4 > text_.size()) Syntax("a \\u escape has fewer than 4 hex digits");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const char h = text_[pos_ + i];
        v <<= 4;
        if (h >= '0' && h <= '9') v |= static_cast<std::uint32_t>(h - '0');
        else if (h >= 'a' && h <= 'f') v |= static_cast<std::uint32_t>(h - 'a' + 10);
        else if (h >= 'A' && h <= 'F') v |= static_cast<std::uint32_t>(h - 'A' + 10);
        else Syntax("a \\u escape has fewer than 4 hex digits");
    }
    pos_ += 4;
    return v;
}

std::uint32_t JsonReader::CodePoint() {
    const std::uint32_t high = Hex4();
    if (high >= 0xDC00 && high <= 0xDFFF) Syntax("a \\u escape is a lone low surrogate");
    if (high < 0xD800 || high > 0xDBFF) return high;
    if (text_.substr(pos_, 2) != "\\u") Syntax("a \\u escape is a high surrogate without its low one");
    pos_ += 2;
    const std::uint32_t low = Hex4();
    if (low < 0xDC00 || low > 0xDFFF) Syntax("a \\u escape is a high surrogate without its low one");
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Gathers the digits without the point and keeps a power of ten beside them. "1.20e2" gives "120"
// with exponent -2 + 2 = 0; dropping the trailing zero leaves "12" with exponent 1, which is built
// up as 120.
std::optional<std::uint64_t> JsonWholeNumber(std::string_view number, std::uint64_t max) {
    // Worked out from the digits, never through a double: "1e-400" is no 0 and
    // "1.0000000000000000001" no 1.
    std::size_t i = 0;
    const bool negative = i < number.size() && number[i] == '-';
    if (negative) ++i;
    const auto isDigit = [&](std::size_t at) { return at < number.size() && number[at] >= '0' && number[at] <= '9'; };
    std::string digits;  // of the whole part and the fraction, in order
    std::int64_t exponent = 0;  // of the last of `digits`
    const std::size_t wholeFrom = i;
    while (isDigit(i)) digits += number[i++];
    if (i == wholeFrom) return std::nullopt;
    if (i < number.size() && number[i] == '.') {
        const std::size_t fractionFrom = ++i;
        while (isDigit(i)) digits += number[i++];
        if (i == fractionFrom) return std::nullopt;
        exponent -= static_cast<std::int64_t>(i - fractionFrom);
    }
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        bool down = false;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) down = number[i++] == '-';
        const std::size_t exponentFrom = i;
        std::int64_t written = 0;  // held short of overflowing: far past any digits given
        while (isDigit(i)) {
            if (written < (std::int64_t{1} << 40)) written = written * 10 + (number[i] - '0');
            ++i;
        }
        if (i == exponentFrom) return std::nullopt;
        exponent += down ? -written : written;
    }
    if (i != number.size()) return std::nullopt;
    const std::size_t significant = digits.find_first_not_of('0');
    // Tested before the sign and the exponent, since neither changes a zero.
    if (significant == std::string::npos) return 0;  // 0, -0, 0.0e7
    if (negative) return std::nullopt;
    digits.erase(0, significant);
    const std::size_t last = digits.find_last_not_of('0');
    exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
    digits.erase(last + 1);
    // With trailing zeros gone, a negative exponent means a nonzero digit stands after the point:
    // "12.5" is "125" with exponent -1.
    if (exponent < 0) return std::nullopt;  // a fraction
    // The largest 64-bit value has 20 digits, so anything longer cannot fit. This also keeps the
    // zero loop below short.
    if (static_cast<std::uint64_t>(exponent) + digits.size() > 20) return std::nullopt;
    std::uint64_t v = 0;
    const auto push = [&](std::uint64_t digit) {
        // Checks before multiplying, so nothing overflows. With max 255 and v 25, digit 5 passes
        // as (255 - 5) / 10 is 25, while digit 6 gives 24 and is refused. The first test keeps the
        // subtraction from wrapping.
        if (digit > max || v > (max - digit) / 10) return false;
        v = v * 10 + digit;
        return true;
    };
    for (const char c : digits)
        if (!push(static_cast<std::uint64_t>(c - '0'))) return std::nullopt;
    for (std::int64_t z = 0; z < exponent; ++z)
        if (!push(0)) return std::nullopt;
    return v;
}

std::size_t Utf8SequenceLength(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    std::size_t n = 0;
    std::uint32_t min = 0, cp = 0;
    // `min` is the smallest code point that needs this length, and `cp` starts with the payload
    // bits of the lead byte. 0xC0 and 0xC1 are left out because they could only begin overlong
    // forms.
    if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000, cp = c & 0x07;
    else return 0;
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    // Some bad sequences have well-formed bytes and show only in the result: E0 80 AF decodes to
    // 0x2F, below 0x800, and F4 90 80 80 to 0x110000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// The lead byte takes the top bits and each further byte the next 6. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace spriteloom::model
