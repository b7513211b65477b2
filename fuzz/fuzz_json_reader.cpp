// The JSON reader on arbitrary text: it either refuses it with a ToolError naming the file and
// its line, or gives a value whose written text reads back as the same value and is written the
// same way again. Read keeping only some parts (a shape), the text is refused alike, and what
// is kept is that part of the whole value.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "model/Json.h"
#include "model/JsonReader.h"
#include "model/ToolError.h"

using namespace spriteloom;

namespace {

int Depth(const model::JsonValue& value) {
    int deepest = 0;
    for (const model::JsonValue& item : value.Items()) deepest = std::max(deepest, Depth(item));
    for (const model::JsonMember& member : value.Members()) deepest = std::max(deepest, Depth(member.value));
    return value.IsArray() || value.IsObject() ? deepest + 1 : 0;
}

// Keeps members "a" (whole) and "b" (its elements' members "c"), and of an array its elements'
// member "a" as the object shape does.
const model::JsonShape kElement{{{"c", nullptr}}};
const model::JsonShape kElements{{}, nullptr, &kElement};
const model::JsonShape kShape{{{"a", &model::kWholeJson}, {"b", &kElements}}, nullptr, &kShape};

// `whole` with only what `shape` keeps of it (nullptr: an object or array without its contents).
model::JsonValue Pruned(const model::JsonValue& whole, const model::JsonShape* shape) {
    if (whole.IsObject()) {
        model::JsonValue out = model::JsonValue::Object();
        if (!shape) return out;
        for (const model::JsonMember& member : whole.Members()) {
            const model::JsonShape* inner = nullptr;
            bool kept = false;
            for (const auto& [key, s] : shape->members)
                if (key == member.key) kept = true, inner = s;
            if (!kept && shape->otherMembers) kept = true, inner = shape->otherMembers;
            if (kept) out.AppendMember(member.key, Pruned(member.value, inner));
        }
        return out;
    }
    if (whole.IsArray()) {
        model::JsonValue out = model::JsonValue::Array();
        if (shape && shape->items)
            for (const model::JsonValue& item : whole.Items()) out.Append(Pruned(item, shape->items));
        return out;
    }
    return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    model::JsonValue value;
    try {
        value = model::ParseJson(text, "fuzz.json");
    } catch (const ToolError& e) {
        FUZZ_CHECK(e.text().rfind("Not a JSON file: ", 0) == 0);
        FUZZ_CHECK(e.detail() == "fuzz.json");
        try {
            model::ParseJson(text, "fuzz.json", "Not a JSON file: ", kShape);
            FUZZ_CHECK(!"the shaped read refuses it too");
        } catch (const ToolError& shaped) {
            FUZZ_CHECK(shaped.text() == e.text());
        }
        return 0;
    }
    try {
        FUZZ_CHECK(model::ParseJson(text, "fuzz.json", "Not a JSON file: ", kShape) == Pruned(value, &kShape));
    } catch (const ToolError&) {
        FUZZ_CHECK(!"the shaped read takes it too");
    }
    FUZZ_CHECK(Depth(value) <= model::JsonReader::kMaxJsonDepth);
    const std::string written = model::WriteJson(value);
    model::JsonValue again;
    try {
        again = model::ParseJson(written, "again.json");
    } catch (const ToolError&) {
        FUZZ_CHECK(!"the written text reads back");
    }
    FUZZ_CHECK(again == value);
    FUZZ_CHECK(model::WriteJson(again) == written);
    return 0;
}
