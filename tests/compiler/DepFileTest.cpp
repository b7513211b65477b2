/*
 * Checks the make rule written beside a DEF, from path shortening and name escaping to the text
 * and the file that holds it.
 */
#include <gtest/gtest.h>

#include "compiler/DepFile.h"
#include "model/ToolError.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

TEST(DepFile, TheRuleAsCompilersWriteItWithAnEmptyRuleForEachFrame) {
    // walk1.bmp is given twice but listed once. The first path, the project itself, gets no empty
    // rule of its own.
    EXPECT_EQ(DepFileText("out/a.def", {"a/a.h3l", "a/walk1.bmp", "a/walk2.bmp", "a/walk1.bmp"}),
              "out/a.def: a/a.h3l \\\n"
              "  a/walk1.bmp \\\n"
              "  a/walk2.bmp\n"
              "\n"
              "a/walk1.bmp:\n"
              "\n"
              "a/walk2.bmp:\n");
}

TEST(DepFile, NamesEscapedAsMakeReadsThem) {
    struct Case {
        std::string name;
        std::string written;
    };
    const Case cases[] = {
        {"my frames/a b.bmp", "my\\ frames/a\\ b.bmp"},
        {"tab\there.bmp", "tab\\\there.bmp"},
        {"odd\\ name.bmp", "odd\\\\\\ name.bmp"},  // the backslash before the space doubled
        {"back\\slash.bmp", "back\\slash.bmp"},    // one before any other character stays
        {"#1.bmp", "\\#1.bmp"},
        {"$cost.bmp", "$$cost.bmp"},
    };
    // A single prerequisite is that first path, so the text ends after one line.
    for (const Case& c : cases) EXPECT_EQ(DepFileText("t.def", {c.name}), "t.def: " + c.written + "\n") << c.name;
    // A line break has no escaped form here, so the name is refused.
    EXPECT_THROW(DepFileText("t.def", {"line\nbreak.bmp"}), ToolError);
}

TEST(DepFile, PathsBelowTheFolderAreRelativeOthersAbsolute) {
    EXPECT_EQ(DepFilePath("/m/mod/art/./a.bmp", "/m/mod"), "art/a.bmp");
    EXPECT_EQ(DepFilePath("/m/mod/art/../b.bmp", "/m/mod/"), "b.bmp");
    EXPECT_EQ(DepFilePath("/elsewhere/a.bmp", "/m/mod"), "/elsewhere/a.bmp");
    // /m/model begins with the same characters as /m/mod but is another folder, so the comparison
    // has to go by whole path components.
    EXPECT_EQ(DepFilePath("/m/model/a.bmp", "/m/mod"), "/m/model/a.bmp");
    EXPECT_EQ(DepFileOf("out/a.def"), "out/a.def.d");
}

TEST(DepFile, WrittenBesideTheDef) {
    testing::TempDir dir;
    WriteDepFile(dir / "a.def", "a.def: a.h3l\n");
    EXPECT_EQ(testing::ReadText(dir / "a.def.d"), "a.def: a.h3l\n");
}

}  // namespace
}  // namespace spriteloom::compiler
