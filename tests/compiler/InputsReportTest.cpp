/*
 * Compares the JSON report on one successful and one failed input with its exact text, so key
 * order, spacing and indentation are part of the test. The successful input lists its DEF data and
 * groups; the failed one carries an error object instead, and that one failure makes the closing
 * "ok" false.
 */
#include <gtest/gtest.h>

#include "compiler/InputsReport.h"

namespace spriteloom::compiler {
namespace {

TEST(InputsReport, OneDocumentWithEveryInputsOutcome) {
    InputReport good;
    good.input = "knight/knight.h3l";
    good.output = "/mod/out/knight.def";
    good.ok = true;
    good.result.bytes = 5120;
    good.result.defType = 0x42;
    good.result.width = 72;
    good.result.height = 64;
    good.result.groups = {{0, 4}, {2, 1}};
    good.warnings = {"3 pixels of 1 frame took the nearest colour of the palette"};
    InputReport bad;
    // The quotes and the tab must come out as JSON escapes, which the raw string below holds as
    // backslash sequences.
    bad.input = "odd \"name\"\t.json";
    bad.output = "/mod/odd.def";
    bad.errorText = "File not found";
    bad.errorFile = "/mod/walk3.png";

    EXPECT_EQ(InputsReportJson({good, bad}),
              R"({
  "inputs" : 
  [
    {
      "defType" : "$42",
      "groups" : 
      [
        {
          "frames" : 4,
          "id" : 0
        },
        {
          "frames" : 1,
          "id" : 2
        }
      ],
      "height" : 64,
      "input" : "knight/knight.h3l",
      "ok" : true,
      "output" : "/mod/out/knight.def",
      "size" : 5120,
      "warnings" : 
      [
        "3 pixels of 1 frame took the nearest colour of the palette"
      ],
      "width" : 72
    },
    {
      "error" : 
      {
        "file" : "/mod/walk3.png",
        "text" : "File not found"
      },
      "input" : "odd \"name\"\t.json",
      "ok" : false,
      "output" : "/mod/odd.def",
      "warnings" : []
    }
  ],
  "ok" : false
}
)");
    // Two spaces of indentation match the outer "ok" only; an input's own sits six deep.
    EXPECT_NE(InputsReportJson({good}).find("\n  \"ok\" : true\n"), std::string::npos);
}

}  // namespace
}  // namespace spriteloom::compiler
