/*
 * Turns the outcome of each compiled input into one indented JSON text. InputsReportJson adds an
 * entry per input, with the result's figures on success or the error on failure, and gathers the
 * overall flag on the way.
 */
#include "compiler/InputsReport.h"

#include <json/json.h>

#include <cstdio>

namespace spriteloom::compiler {

namespace {

// Two digits at least, upper case: 66 gives "$42". The longest result, "$" with eight digits and
// the end mark, fits the buffer.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%02X", value);
    return text;
}

// Starting from an array value makes an empty list come out as [] and not as null.
Json::Value Strings(const std::vector<std::string>& texts) {
    Json::Value list(Json::arrayValue);
    for (const std::string& t : texts) list.append(t);
    return list;
}

}  // namespace

std::string InputsReportJson(const std::vector<InputReport>& inputs) {
    Json::Value root(Json::objectValue);
    // Starts true, so a report without inputs counts as ok.
    bool allOk = true;
    Json::Value& list = root["inputs"] = Json::Value(Json::arrayValue);
    for (const InputReport& in : inputs) {
        allOk = allOk && in.ok;
        Json::Value entry(Json::objectValue);
        entry["input"] = in.input;
        entry["output"] = in.output.string();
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
            error["text"] = in.errorText;
            error["file"] = in.errorFile;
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
