#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "model/ToolError.h"

namespace spriteloom::model {

// A JSON value's kind, told by its first character.
enum class JsonKind { String, Number, Object, Array, Literal, None };

// The three literals.
enum class JsonLiteral { True, False, Null };

// Reads a JSON text front to back, one value at a time, so that a caller keeps only what it
// wants of it: values it does not want are checked and skipped, not kept. The text is JSON with
// comments (// and /* */) and trailing commas (as the game engine's JSON allows); it must be
// valid UTF-8, and an object gives no key twice. Values nest at most kMaxJsonDepth deep.
//
// Every refusal is a ToolError naming `path`, its text `prefix` followed by the line and column
// ("line 3, column 7: expected ',' or '}'"), or by why for what has no one place.
class JsonReader {
public:
    static constexpr int kMaxJsonDepth = 200;

    JsonReader(std::string_view text, const std::string& path, std::string prefix = "Not a JSON file: ")
        : text_(text), path_(path), prefix_(std::move(prefix)) {}

    std::size_t line() const { return line_; }
    const std::string& path() const { return path_; }

    // Refuses the text at the reader's place.
    [[noreturn]] void Syntax(const std::string& what) const;

    // Skips white space and comments.
    void Space();

    // Whether only white space and comments are left.
    bool AtEnd() {
        Space();
        return pos_ >= text_.size();
    }

    // The kind of the next value (refused when the text ends).
    JsonKind Peek();

    // The members of an object, each key handed to `member` with the reader at its value, which
    // `member` must read or Skip; a key given twice is refused.
    template <class Member>
    void Object(Member&& member) {
        Enter();
        Expect('{', "'{'");
        std::set<std::string> keys;
        for (bool first = true; More('}', first); first = false) {
            if (Peek() != JsonKind::String) Syntax("expected a key in double quotes");
            const std::size_t keyLine = line_;
            std::string key = String();
            if (!keys.insert(key).second) TwiceGiven(key, keyLine);
            Expect(':', "':' after the key");
            member(key);
        }
        --depth_;
    }

    // The elements of an array, `element` called with the reader at each.
    template <class Element>
    void Array(Element&& element) {
        Enter();
        Expect('[', "'['");
        for (bool first = true; More(']', first); first = false) element();
        --depth_;
    }

    // A string value, its escapes decoded (\u escapes to UTF-8, surrogate pairs joined).
    std::string String();

    // A number as its text, checked to be a JSON number.
    std::string Number();

    // true, false or null.
    JsonLiteral Literal();

    // Checks and skips one value of any kind.
    void Skip();

    // A key or name for a message: its control characters as \u escapes.
    static std::string Printable(const std::string& key);

private:
    void Enter();
    void Expect(char c, const char* what);
    bool More(char close, bool first);
    [[noreturn]] void TwiceGiven(const std::string& key, std::size_t line) const;
    std::uint32_t Hex4();
    std::uint32_t CodePoint();

    std::string_view text_;
    const std::string& path_;
    std::string prefix_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0;
    int depth_ = 0;
};

// A whole number of 0 to `max` from a JSON number's text ("12", "12.0", "1.2e1", "-0"), or
// nothing (a fraction, a negative number, one past `max`).
std::optional<std::uint64_t> JsonWholeNumber(std::string_view number, std::uint64_t max);

// The length of the UTF-8 sequence at the start of `s` (a byte of 0x80 or more), 0 when it is
// none: overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
std::size_t Utf8SequenceLength(std::string_view s);

// Appends code point `cp` (at most U+10FFFF) to `out` as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t cp);

}  // namespace spriteloom::model
