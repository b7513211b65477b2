#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace spriteloom::model {

struct JsonMember;

// A JSON value: null, true or false, a number, a text (UTF-8), an array, or an object whose
// members keep the order they were set or read in (the text written sorts them).
//
// A number keeps the text it was read from or written as; numbers are made from integers.
class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    // (Defined after JsonMember, which they need whole.)
    JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();
    JsonValue(bool value);
    JsonValue(int value);
    JsonValue(long value);
    JsonValue(long long value);
    JsonValue(unsigned value);
    JsonValue(unsigned long value);
    JsonValue(unsigned long long value);
    JsonValue(std::string text);
    JsonValue(std::string_view text);
    JsonValue(const char* text);

    static JsonValue Array();
    static JsonValue Object();
    // A number as the text of a JSON number (not checked: the reader checks what it reads).
    static JsonValue NumberText(std::string text);

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    bool AsBool() const { return bool_; }
    // A text's characters, or a number's text.
    const std::string& Text() const { return text_; }

    // An array's elements (none for any other kind).
    const std::vector<JsonValue>& Items() const { return items_; }
    // Appends to an array; returns the element.
    JsonValue& Append(JsonValue value);

    // An object's members in their order (none for any other kind).
    const std::vector<JsonMember>& Members() const { return members_; }
    // The member `key` of an object, or nullptr (also for a value that is no object).
    const JsonValue* Find(std::string_view key) const;
    // Sets member `key` of an object (replacing its value where it is there); returns the value.
    JsonValue& Set(std::string_view key, JsonValue value);
    // Appends member `key`, which the object must not hold yet (as each key of an object the
    // reader reads: it refuses a key given twice), without looking for it first; returns the value.
    JsonValue& AppendMember(std::string key, JsonValue value);

    // The same kind and value; objects the same members, in any order.
    bool operator==(const JsonValue&) const;

private:
    explicit JsonValue(Kind kind);

    Kind kind_ = Kind::Null;
    bool bool_ = false;
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<JsonMember> members_;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

inline JsonValue::JsonValue() = default;
inline JsonValue::JsonValue(const JsonValue&) = default;
inline JsonValue::JsonValue(JsonValue&&) noexcept = default;
inline JsonValue& JsonValue::operator=(const JsonValue&) = default;
inline JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
inline JsonValue::~JsonValue() = default;
inline JsonValue::JsonValue(Kind kind) : kind_(kind) {}
inline JsonValue::JsonValue(bool value) : kind_(Kind::Bool), bool_(value) {}
inline JsonValue::JsonValue(int value) : JsonValue(static_cast<long long>(value)) {}
inline JsonValue::JsonValue(long value) : JsonValue(static_cast<long long>(value)) {}
inline JsonValue::JsonValue(unsigned value) : JsonValue(static_cast<unsigned long long>(value)) {}
inline JsonValue::JsonValue(unsigned long value) : JsonValue(static_cast<unsigned long long>(value)) {}
inline JsonValue::JsonValue(std::string text) : kind_(Kind::String), text_(std::move(text)) {}
inline JsonValue::JsonValue(std::string_view text) : JsonValue(std::string(text)) {}
inline JsonValue::JsonValue(const char* text) : JsonValue(std::string(text)) {}
inline JsonValue JsonValue::Array() { return JsonValue(Kind::Array); }
inline JsonValue JsonValue::Object() { return JsonValue(Kind::Object); }

// Which parts of a value ParseJson keeps: the members of an object named in `members` (with
// their own shapes), every other member with `otherMembers` where it is given, the elements of
// an array with `items` where it is given; everything else is checked as the reader checks it
// and skipped. A value with no shape (nullptr) is kept when it is a number, a text or a literal,
// and an object or array without its contents, so that its kind is still known. A caller that
// wants only a few parts of a large text keeps only what it wants of it.
struct JsonShape {
    std::vector<std::pair<std::string_view, const JsonShape*>> members;
    const JsonShape* otherMembers = nullptr;
    const JsonShape* items = nullptr;
};

// The shape that keeps every part of a value.
extern const JsonShape kWholeJson;

// Reads one JSON value, as JsonReader reads it: comments and trailing commas allowed; valid
// UTF-8; no key twice in one object; nesting at most JsonReader::kMaxJsonDepth deep; nothing but
// white space and comments after the value. Raises ToolError naming `path`, its text `prefix`
// followed by the line and column and what is wrong.
JsonValue ParseJson(std::string_view text, const std::string& path, const std::string& prefix = "Not a JSON file: ");
// The same, keeping only the parts of the value that `shape` names (the text is checked whole).
JsonValue ParseJson(std::string_view text, const std::string& path, const std::string& prefix, const JsonShape& shape);

// The text of a value: two spaces a level, each member of an object on a line of its own, as
// `"key" : value`, keys sorted (by their bytes), each element of a non-empty array on a line of
// its own, an object or array that is an object's member on the line after its key, empty ones
// as {} and [], no line feed at the end. Texts are written as UTF-8, with escapes for the quote,
// the backslash and control characters (\b \f \n \r \t, the others as \u00XX).
std::string WriteJson(const JsonValue& value);

}  // namespace spriteloom::model
