// The JSON reader on arbitrary text: it either refuses it with a ToolError naming the file and
// its line, or gives a value whose written text reads back as the same value and is written the
// same way again.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    model::JsonValue value;
    try {
        value = model::ParseJson(text, "fuzz.json");
    } catch (const ToolError& e) {
        FUZZ_CHECK(e.text().rfind("Not a JSON file: ", 0) == 0);
        FUZZ_CHECK(e.detail() == "fuzz.json");
        return 0;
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
