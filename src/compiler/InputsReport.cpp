#include "compiler/InputsReport.h"

#include <json/json.h>

#include <cstdio>

#include "projects/AnimationJson.h"

namespace spriteloom::compiler {

namespace {

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%02X", value);
    return text;
}

// JSON is UTF-8 text: a byte that is not part of UTF-8 becomes U+FFFD.
Json::Value Text(const std::string& text) { return projects::Utf8WithReplacements(text); }

// A file's name under `key`; where it is not UTF-8, its bytes in hex under key + "Bytes" as well,
// so that a script can still find the file.
void PutName(Json::Value& object, const std::string& key, const std::string& name) {
    object[key] = Text(name);
    if (projects::IsUtf8(name)) return;
    std::string hex;
    for (unsigned char c : name) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    object[key + "Bytes"] = hex;
}

Json::Value Strings(const std::vector<std::string>& texts) {
    Json::Value list(Json::arrayValue);
    for (const std::string& t : texts) list.append(Text(t));
    return list;
}

}  // namespace

std::string InputsReportJson(const std::vector<InputReport>& inputs) {
    Json::Value root(Json::objectValue);
    bool allOk = true;
    Json::Value& list = root["inputs"] = Json::Value(Json::arrayValue);
    for (const InputReport& in : inputs) {
        allOk = allOk && in.ok;
        Json::Value entry(Json::objectValue);
        PutName(entry, "input", in.input);
        PutName(entry, "output", in.output.string());
        entry["ok"] = in.ok;
        if (in.ok) {
            entry["size"] = Json::UInt64(in.result.bytes);
            entry["defType"] = Hex(in.result.defType);
            entry["width"] = in.result.width;
            entry["height"] = in.result.height;
            Json::Value& groups = entry["groups"] = Json::Value(Json::arrayValue);
            for (const GroupSummary& g : in.result.groups) {
                Json::Value group(Json::objectValue);
                group["id"] = g.id;
                group["frames"] = g.frames;
                groups.append(std::move(group));
            }
        } else {
            Json::Value& error = entry["error"] = Json::Value(Json::objectValue);
            error["text"] = Text(in.errorText);
            PutName(error, "file", in.errorFile);
        }
        entry["warnings"] = Strings(in.warnings);
        list.append(std::move(entry));
    }
    root["ok"] = allOk;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, root) + "\n";
}

}  // namespace spriteloom::compiler
