/*
 * Turns the outcomes of a compile's inputs into one JSON text that ends in a newline. Each
 * InputReport becomes an object in the order given, and then the list and the combined "ok" go
 * into the root. Text that may hold bytes outside UTF-8 passes through Text, and file names
 * through PutName, which adds the bytes in hex where Text would lose them.
 */
#include "compiler/InputsReport.h"

#include <cstdio>

#include "model/Json.h"
#include "projects/AnimationJson.h"

namespace spriteloom::compiler {

namespace {

using model::JsonValue;

// At least two digits, more when the value needs them: 0x42 gives "$42" and 5 gives "$05". The
// longest result, "$" with eight digits and the closing zero, takes 10 of the 16 bytes.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%02X", value);
    return text;
}

// JSON is UTF-8 text: a byte that is not part of UTF-8 becomes U+FFFD.
JsonValue Text(const std::string& text) { return projects::Utf8WithReplacements(text); }

// A file's name under `key`; where it is not UTF-8, its bytes in hex under key + "Bytes" as well,
// so that a script can still find the file.
void PutName(JsonValue& object, const std::string& key, const std::string& name) {
    object.Set(key, Text(name));
    if (projects::IsUtf8(name)) return;
    std::string hex;
    // As unsigned char a byte such as 0xe9 is not sign-extended, so it prints as "e9" and fits
    // `two` with its closing zero.
    for (unsigned char c : name) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    object.Set(key + "Bytes", hex);
}

JsonValue Strings(const std::vector<std::string>& texts) {
    JsonValue list = JsonValue::Array();
    for (const std::string& t : texts) list.Append(Text(t));
    return list;
}

}  // namespace

std::string InputsReportJson(const std::vector<InputReport>& inputs) {
    // Starts true, so a report of no inputs says "ok": true; one failed input turns it false for
    // good.
    bool allOk = true;
    JsonValue list = JsonValue::Array();
    for (const InputReport& in : inputs) {
        allOk = allOk && in.ok;
        JsonValue entry = JsonValue::Object();
        PutName(entry, "input", in.input);
        PutName(entry, "output", in.output.string());
        entry.Set("ok", in.ok);
        if (in.ok) {
            entry.Set("size", static_cast<std::uint64_t>(in.result.bytes));
            entry.Set("defType", Hex(in.result.defType));
            entry.Set("width", in.result.width);
            entry.Set("height", in.result.height);
            JsonValue groups = JsonValue::Array();
            for (const GroupSummary& g : in.result.groups) {
                JsonValue group = JsonValue::Object();
                group.Set("id", g.id);
                group.Set("frames", g.frames);
                groups.Append(std::move(group));
            }
            entry.Set("groups", std::move(groups));
        } else {
            JsonValue error = JsonValue::Object();
            error.Set("text", Text(in.errorText));
            PutName(error, "file", in.errorFile);
            entry.Set("error", std::move(error));
        }
        entry.Set("warnings", Strings(in.warnings));
        list.Append(std::move(entry));
    }
    JsonValue root = JsonValue::Object();
    root.Set("inputs", std::move(list));
    root.Set("ok", allOk);
    return model::WriteJson(root) + "\n";
}

}  // namespace spriteloom::compiler
