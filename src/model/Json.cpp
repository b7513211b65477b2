/*
 * Builds, compares, reads and writes trees of JSON values. Reading is a recursive descent driven
 * by JsonReader, which walks the text while a JsonShape passed down alongside decides which parts
 * become values and which are skipped. Writing is a matching recursion that appends to one string
 * and shares one indent level. Members stay in the order they came in, and both comparison and
 * writing go through a key-sorted view of them, so that order affects neither.
 */
#include "model/Json.h"

#include <algorithm>
#include <optional>

#include "model/JsonReader.h"

namespace spriteloom::model {

JsonValue::JsonValue(long long value) : kind_(Kind::Number), text_(std::to_string(value)) {}

JsonValue::JsonValue(unsigned long long value) : kind_(Kind::Number), text_(std::to_string(value)) {}

JsonValue JsonValue::NumberText(std::string text) {
    JsonValue value(Kind::Number);
    // The text is stored as given and WriteJson puts it out unchanged, so the caller must pass a
    // well-formed number.
    value.text_ = std::move(text);
    return value;
}

JsonValue& JsonValue::Append(JsonValue value) {
    items_.push_back(std::move(value));
    // The reference lasts only until the next append, which may move the elements to new storage.
    return items_.back();
}

const JsonValue* JsonValue::Find(std::string_view key) const {
    // A linear search, so its time grows with the number of members. The pointer returned becomes
    // invalid when a later append moves the members.
    for (const JsonMember& member : members_)
        if (member.key == key) return &member.value;
    return nullptr;
}

JsonValue& JsonValue::Set(std::string_view key, JsonValue value) {
    for (JsonMember& member : members_)
        if (member.key == key) return member.value = std::move(value);
    members_.push_back({std::string(key), std::move(value)});
    return members_.back().value;
}

JsonValue& JsonValue::AppendMember(std::string key, JsonValue value) {
    // Were the key already there, Find would go on returning the earlier member.
    members_.push_back({std::move(key), std::move(value)});
    return members_.back().value;
}

// The shape refers to itself for members and elements alike, so it applies at every depth. Its
// list of named members is empty, which sends each key to `otherMembers`.
const JsonShape kWholeJson{{}, &kWholeJson, &kWholeJson};

namespace {

// An object's members by key.
std::vector<const JsonMember*> SortedMembers(const std::vector<JsonMember>& members) {
    // Pointers spare copying whole subtrees for the sort. They hold only while the vector passed
    // in is unchanged.
    std::vector<const JsonMember*> sorted;
    sorted.reserve(members.size());
    for (const JsonMember& m : members) sorted.push_back(&m);
    std::sort(sorted.begin(), sorted.end(), [](const JsonMember* a, const JsonMember* b) { return a->key < b->key; });
    return sorted;
}

}  // namespace

bool JsonValue::operator==(const JsonValue& other) const {
    // Numbers are compared by their text, so 1 and 1.0 are unequal, as are 100 and 1e2. Array
    // elements must match in order.
    if (kind_ != other.kind_ || bool_ != other.bool_ || text_ != other.text_ || items_ != other.items_ ||
        members_.size() != other.members_.size())
        return false;
    // Objects are equal whatever the order of their members.
    const std::vector<const JsonMember*> mine = SortedMembers(members_), theirs = SortedMembers(other.members_);
    // The sizes were found equal above, so one index serves both lists.
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (mine[i]->key != theirs[i]->key || !(mine[i]->value == theirs[i]->value)) return false;
    return true;
}

namespace {

// The shape of member `key` of an object of shape `shape`, or nothing when it is not kept.
std::optional<const JsonShape*> MemberShape(const JsonShape& shape, const std::string& key) {
    // A named member wins over `otherMembers` even when its shape is nullptr. That result is an
    // optional holding nullptr, meaning keep the value without its contents, and differs from the
    // empty optional, which means skip it.
    for (const auto& [name, member] : shape.members)
        if (name == key) return member;
    if (shape.otherMembers) return shape.otherMembers;
    return std::nullopt;
}

JsonValue ReadValue(JsonReader& in, const JsonShape* shape) {
    // Each call consumes exactly one value from the reader, which keeps the recursion in step with
    // the text.
    switch (in.Peek()) {
        case JsonKind::String: return JsonValue(in.String());
        case JsonKind::Number: return JsonValue::NumberText(in.Number());
        case JsonKind::Literal:
            switch (in.Literal()) {
                case JsonLiteral::True: return JsonValue(true);
                case JsonLiteral::False: return JsonValue(false);
                case JsonLiteral::Null: return JsonValue();
            }
            break;
        case JsonKind::Object: {
            JsonValue object = JsonValue::Object();
            // The reader refuses a key given twice, so each member is new: appended without a
            // look for it (an object of many members is read in time that grows with them).
            in.Object([&](const std::string& key) {
                const std::optional<const JsonShape*> member =
                    shape ? MemberShape(*shape, key) : std::optional<const JsonShape*>();
                // The value has to be consumed either way, or the reader would stand at it when
                // the next key is due. With a shape naming only "a" with nullptr, {"a": [1, 2],
                // "b": 3} is read as {"a": []}.
                if (member) object.AppendMember(key, ReadValue(in, *member));
                else in.Skip();
            });
            return object;
        }
        case JsonKind::Array: {
            JsonValue array = JsonValue::Array();
            const JsonShape* items = shape ? shape->items : nullptr;
            // Without an element shape every element is still passed over and checked, and the
            // array is returned empty.
            in.Array([&] {
                if (items) array.Append(ReadValue(in, items));
                else in.Skip();
            });
            return array;
        }
        case JsonKind::None: break;
    }
    // Reached when no value starts here. The function has no return after this call, so it depends
    // on Syntax raising an error.
    in.Syntax("expected a value");
}

// The writer's text of a string: the quote, the backslash and control characters escaped, every
// other byte as it stands.
void PutString(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        // Where char is signed, the bytes of a non-ASCII UTF-8 character are negative; without
        // this cast they would pass the test for control characters below and give a negative
        // index into the digits.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// Appends the text of a value to a string the caller owns, which must outlive the writer. The
// nested calls share the indent, and each array or object that raises it lowers it again before
// returning.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}

    // `onNewLine`: the value starts a line of its own (an element of an array, the whole text);
    // else it follows its key's " : ", and an object or array goes to the next line.
    void Value(const JsonValue& value, bool onNewLine) {
        switch (value.kind()) {
            case JsonValue::Kind::Null: out_ += "null"; return;
            case JsonValue::Kind::Bool: out_ += value.AsBool() ? "true" : "false"; return;
            case JsonValue::Kind::Number: out_ += value.Text(); return;
            case JsonValue::Kind::String: PutString(out_, value.Text()); return;
            case JsonValue::Kind::Array: {
                if (value.Items().empty()) {
                    out_ += "[]";
                    return;
                }
                // An array that is a member's value opens on a new line at its key's indent, after
                // the space that ends " : ". Empty arrays have returned above and stay on the
                // key's line.
                if (!onNewLine) NewLine();
                out_ += '[';
                indent_ += 2;
                bool first = true;
                for (const JsonValue& item : value.Items()) {
                    // The comma goes before every element but the first, so none is left after the
                    // last.
                    if (!first) out_ += ',';
                    first = false;
                    NewLine();
                    Value(item, true);
                }
                // Lowered before the line break, so that the closing bracket lines up with the
                // opening one.
                indent_ -= 2;
                NewLine();
                out_ += ']';
                return;
            }
            case JsonValue::Kind::Object: {
                const std::vector<JsonMember>& members = value.Members();
                if (members.empty()) {
                    out_ += "{}";
                    return;
                }
                // Sorting here makes the text independent of the order in which members were set,
                // so equal objects of scalar members give the same text.
                const std::vector<const JsonMember*> sorted = SortedMembers(members);
                if (!onNewLine) NewLine();
                out_ += '{';
                indent_ += 2;
                bool first = true;
                for (const JsonMember* m : sorted) {
                    if (!first) out_ += ',';
                    first = false;
                    NewLine();
                    PutString(out_, m->key);
                    out_ += " : ";
                    Value(m->value, false);
                }
                indent_ -= 2;
                NewLine();
                out_ += '}';
                return;
            }
        }
    }

private:
    void NewLine() {
        // Uses the indent in force at the call, so it must be changed before the line break it is
        // meant for.
        out_ += '\n';
        out_.append(indent_, ' ');
    }

    std::string& out_;
    std::size_t indent_ = 0;
};

}  // namespace

JsonValue ParseJson(std::string_view text, const std::string& path, const std::string& prefix) {
    return ParseJson(text, path, prefix, kWholeJson);
}

JsonValue ParseJson(std::string_view text, const std::string& path, const std::string& prefix, const JsonShape& shape) {
    JsonReader in(text, path, prefix);
    JsonValue value = ReadValue(in, &shape);
    // The reader stops after the first complete value, so a text such as `{} {}` would otherwise
    // be accepted with its second half ignored.
    if (!in.AtEnd()) in.Syntax("text follows the JSON value");
    return value;
}

std::string WriteJson(const JsonValue& value) {
    std::string out;
    // Passing true keeps the outermost bracket on the first line; with false, a non-empty array or
    // object would start with a line feed.
    Writer(out).Value(value, true);
    return out;
}

}  // namespace spriteloom::model
