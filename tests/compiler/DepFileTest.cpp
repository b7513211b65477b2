/*
 * Pins the text of the make-style dependency rules that DepFileText builds, the path spelling that
 * DepFilePath picks and the file that WriteDepFile leaves next to a DEF. Expected rules are
 * compared whole, so a space, a continuation backslash or a blank line counts. Expectations about
 * backslashes depend on the platform, because the character separates folders on Windows and
 * belongs to the name elsewhere. A name that cannot be written unambiguously must end in a
 * ToolError, not in a rule that points to another file.
 */
#include <gtest/gtest.h>

#include "compiler/DepFile.h"
#include "model/ToolError.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

// The repeated walk1.bmp is written once, at its first place. The empty rules keep make going
// after a frame is deleted, since it takes a target without prerequisites or recipe as made. The
// first prerequisite, the input itself, gets no such rule.
TEST(DepFile, TheRuleAsCompilersWriteItWithAnEmptyRuleForEachFrame) {
    EXPECT_EQ(DepFileText("out/a.def", {"a/a.h3l", "a/walk1.bmp", "a/walk2.bmp", "a/walk1.bmp"}),
              "out/a.def: a/a.h3l \\\n"
              "  a/walk1.bmp \\\n"
              "  a/walk2.bmp\n"
              "\n"
              "a/walk1.bmp:\n"
              "\n"
              "a/walk2.bmp:\n");
}

TEST(DepFile, NamesEscapedAsMakeAndNinjaReadThem) {
    struct Case {
        std::string name;
        std::string written;
    };
    // The escape depends on the character: a space, '#' and ':' take a backslash, '$' is doubled,
    // and a '~' inside the name stays as it is. Bytes beyond ASCII pass through unchanged.
    const Case cases[] = {
        {"my frames/a b.bmp", "my\\ frames/a\\ b.bmp"},
#ifndef _WIN32  // a backslash is a character of a name here (on Windows, the separator: below)
        {"odd\\ name.bmp", "odd\\\\\\ name.bmp"},  // the backslash before the space doubled
        {"back\\slash.bmp", "back\\slash.bmp"},    // one before any other character stays
#endif
        {"#1.bmp", "\\#1.bmp"},
        {"$cost.bmp", "$$cost.bmp"},
        {"C:/art/a:b.bmp", "C\\:/art/a\\:b.bmp"},
        {"a~b.bmp", "a~b.bmp"},
        {"w+1,(2){3}@[4]!-_.bmp", "w+1,(2){3}@[4]!-_.bmp"},
        {"caf\xC3\xA9.bmp", "caf\xC3\xA9.bmp"},
    };
    for (const Case& c : cases) EXPECT_EQ(DepFileText("t.def", {c.name}), "t.def: " + c.written + "\n") << c.name;
}

TEST(DepFile, NamesMakeOrNinjaWouldMisreadAreRefusedSayingWhatTheyHold) {
    struct Case {
        std::string name;
        std::string holds;
    };
    // The NUL case passes its length of 8, because a string built from the bare literal would stop
    // at the zero and hold just "nul". Where a name holds two refused characters, as "a<b>.bmp"
    // does, the message names the first.
    const Case cases[] = {
        {"line\nbreak.bmp", "a line break"},
        {"cr\rhere.bmp", "a line break"},
        {"tab\there.bmp", "a tab"},
        {std::string("nul\0.bmp", 8), "the control character \\x00"},
        {"bell\x07.bmp", "the control character \\x07"},
        {"del\x7f.bmp", "the control character \\x7f"},
        {"a;b.bmp", "';'"},
        {"a|b.bmp", "'|'"},
        {"50%.bmp", "'%'"},
        {"a=b.bmp", "'='"},
        {"a*b.bmp", "'*'"},
        {"a?b.bmp", "'?'"},
        {"knight's.bmp", "'''"},
        {"a\"b.bmp", "'\"'"},
        {"r&d.bmp", "'&'"},
        {"a<b>.bmp", "'<'"},
        {"a^b.bmp", "'^'"},
        {"a`b.bmp", "'`'"},
#ifndef _WIN32
        {"end\\", "a backslash at its end"},
        {"a\\#b.bmp", "a backslash before '#'"},
        {"a\\:b.bmp", "a backslash before ':'"},
#endif
        {"~/walk.bmp", "a '~' at its start"},
    };
    for (const Case& c : cases) {
        // The name is tried as the target and as the third prerequisite, so a check of the first
        // prerequisite alone would not pass.
        for (bool asTarget : {false, true}) {
            try {
                asTarget ? DepFileText(c.name, {"a.h3l"}) : DepFileText("t.def", {"a.h3l", "ok.bmp", c.name});
                ADD_FAILURE() << "written: " << c.name;
            } catch (const ToolError& e) {
                EXPECT_EQ(e.text(), "A make rule cannot name a file whose name holds " + c.holds +
                                        " (make or ninja would read another name); rename the file or compile "
                                        "without --deps")
                    << c.name;
                EXPECT_FALSE(e.detail().empty()) << c.name;
            }
        }
    }
}

// A rule spells every path with '/', the ones given (the DEF, the input) as the ones made: on
// Windows a backslash is the separator and written '/'; elsewhere it is a character of the name.
TEST(DepFile, EveryPathIsSpeltWithSlashes) {
    struct Case {
        std::string target;
        std::vector<std::string> prerequisites;
        std::string onWindows;
        std::string elsewhere;
    };
    const Case cases[] = {
        {"out\\knight.def", {"knight\\knight.h3l", "knight/walk1.bmp"},
         "out/knight.def: knight/knight.h3l \\\n  knight/walk1.bmp\n\nknight/walk1.bmp:\n",
         "out\\knight.def: knight\\knight.h3l \\\n  knight/walk1.bmp\n\nknight/walk1.bmp:\n"},
        // One file, named both ways: once on Windows.
        {"a.def", {"a.h3l", "art\\walk1.bmp", "art/walk1.bmp"},
         "a.def: a.h3l \\\n  art/walk1.bmp\n\nart/walk1.bmp:\n",
         "a.def: a.h3l \\\n  art\\walk1.bmp \\\n  art/walk1.bmp\n\nart\\walk1.bmp:\n\nart/walk1.bmp:\n"},
        // A drive, a space and a '#' after a separator.
        {"C:\\mods\\out\\a.def", {"C:\\mods\\my art\\#1.bmp"},
         "C\\:/mods/out/a.def: C\\:/mods/my\\ art/\\#1.bmp\n",
         ""},  // a backslash before '#' elsewhere: refused
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        const std::string& expected = c.onWindows;
#else
        const std::string& expected = c.elsewhere;
#endif
        // An empty expectation stands for a refusal. It cannot be mistaken for a rule, which has
        // at least its target and a colon.
        if (expected.empty()) {
            EXPECT_THROW(DepFileText(c.target, c.prerequisites), ToolError) << c.target;
        } else {
            EXPECT_EQ(DepFileText(c.target, c.prerequisites), expected) << c.target;
        }
    }
}

TEST(DepFile, PathsBelowTheFolderAreRelativeOthersAbsolute) {
    EXPECT_EQ(DepFilePath("/m/mod/art/./a.bmp", "/m/mod"), "art/a.bmp");
    EXPECT_EQ(DepFilePath("/m/mod/art/../b.bmp", "/m/mod/"), "b.bmp");
    EXPECT_EQ(DepFilePath("/elsewhere/a.bmp", "/m/mod"), "/elsewhere/a.bmp");
    // "/m/model" begins with the letters of "/m/mod" but is another folder, so the comparison has
    // to go by whole path parts.
    EXPECT_EQ(DepFilePath("/m/model/a.bmp", "/m/mod"), "/m/model/a.bmp");
    // make would read "~/a.bmp" as the home folder's.
    EXPECT_EQ(DepFilePath("/m/mod/~/a.bmp", "/m/mod"), "/m/mod/~/a.bmp");
    EXPECT_EQ(DepFilePath("/m/mod/~a.bmp", "/m/mod"), "/m/mod/~a.bmp");
    EXPECT_EQ(DepFilePath("/m/mod/a/~a.bmp", "/m/mod"), "a/~a.bmp");
    // The ".d" is added after the full name; the ".def" extension is not replaced.
    EXPECT_EQ(DepFileOf("out/a.def"), "out/a.def.d");
}

TEST(DepFile, WrittenBesideTheDef) {
    testing::TempDir dir;
    WriteDepFile(dir / "a.def", "a.def: a.h3l\n");
    EXPECT_EQ(testing::ReadText(dir / "a.def.d"), "a.def: a.h3l\n");
}

}  // namespace
}  // namespace spriteloom::compiler
