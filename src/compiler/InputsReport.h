#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/CompileDef.h"

namespace spriteloom::compiler {

// What one input of a compile came to, for the report that scripts read.
struct InputReport {
    std::string input;             // as given
    std::filesystem::path output;  // the DEF it writes (or would have written)
    bool ok = false;
    std::string errorText;         // when not ok: the failure's text and the file it concerns
    std::string errorFile;
    CompileResult result;          // when ok
    std::vector<std::string> warnings;  // notices of the run (the palette check, nearest colours)
};

// The report as one JSON document:
//
//   {"ok": false,
//    "inputs": [{"input": "knight/knight.h3l", "output": "/mod/out/knight.def", "ok": true,
//                "size": 5120, "defType": "$42", "width": 72, "height": 64,
//                "groups": [{"id": 0, "frames": 4}, ...], "warnings": []},
//               {"input": "broken.json", "output": "/mod/broken.def", "ok": false,
//                "error": {"text": "File not found", "file": "/mod/walk3.png"}, "warnings": []}]}
//
// "ok" at the top is true when every input is. The document is UTF-8: text is passed through
// with JSON's escapes for quotes, backslashes and control characters, and each byte that is not
// part of UTF-8 (a path is bytes) becomes U+FFFD; a file name ("input", "output", the error's
// "file") that has such bytes also gives all its bytes in hex under the same key + "Bytes"
// ("inputBytes": "6b6e69676874e92e6a736f6e").
std::string InputsReportJson(const std::vector<InputReport>& inputs);

}  // namespace spriteloom::compiler
