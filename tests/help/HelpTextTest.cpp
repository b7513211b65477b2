#include "help/HelpText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/ToolError.h"
#include "support/TempDir.h"

namespace spriteloom::help {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(HelpText, NineteenItemsInTheOrderOfTheMarkers) {
    // Each item names the control its marker sits on.
    const char* subjects[] = {"Type",           "Formats",          "AddSeparator",    "ADD File",
                              "Stretch On/Off", "Delete",           "Load DefList",    "Save As DefList",
                              "Create Def File", "Temp.def",        "Кнопка рядом с именем", "Маска",
                              "Creature Wizard", "Check For SolidColor", "Type of monster", "Absolute offsets",
                              "Generate Shadow", "Fixed Size",      "Light border"};
    const auto& items = HelpItems();
    ASSERT_EQ(items.size(), 19u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_NE(items[i].find(subjects[i]), std::string::npos) << "item " << i + 1 << ": " << items[i];
        EXPECT_TRUE(IsValidUtf8(Bytes(items[i]))) << i + 1;
    }
    const std::string text = BuiltInHelpText();
    EXPECT_EQ(text.rfind("1. Type", 0), 0u);
    std::size_t at = 0;
    for (int n = 2; n <= 19; ++n) {
        const std::size_t next = text.find("\n\n" + std::to_string(n) + ". ", at);
        ASSERT_NE(next, std::string::npos) << n;
        at = next + 1;
    }
    EXPECT_NE(text.find("существ"), std::string::npos);  // the help is in Russian
}

TEST(HelpText, DecodesUtf8AsItIsAndAnythingElseAsWindows1251) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"plain ASCII", "Help\r\nline 2", "Help\nline 2"},
        {"UTF-8 Cyrillic", "Справка", "Справка"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFСправка", "Справка"},
        {"Windows-1251 letters", "\xD1\xEF\xF0\xE0\xE2\xEA\xE0", "Справка"},
        {"Windows-1251 yo, numero sign and dashes", "\xA8\xB8 \xB9 1 \x96 2 \x97 3", "Ёё № 1 – 2 — 3"},
        {"Windows-1251 quotes and ellipsis", "\xAB\xE4\xE0\xBB\x85 \x93x\x94", "«да»… “x”"},
        {"an overlong UTF-8 form is not UTF-8", "\xC0\x80", "АЂ"},
        {"a UTF-8 surrogate is not UTF-8", "\xED\xA0\x80", "н\u00A0Ђ"},
        {"a cut UTF-8 sequence is not UTF-8", "ok \xD0", "ok Р"},
        {"line breaks of every kind, the last one dropped", "a\r\nb\rc\nd\r\n", "a\nb\nc\nd"},
        {"empty lines stay", "a\n\n\nb", "a\n\n\nb"},
        {"an empty file", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeHelpText(Bytes(c.bytes)), c.text) << c.what;
    }
    EXPECT_TRUE(IsValidUtf8(Bytes("\xF0\x9F\x98\x80")));   // U+1F600
    EXPECT_FALSE(IsValidUtf8(Bytes("\xF4\x90\x80\x80")));  // above U+10FFFF
    EXPECT_FALSE(IsValidUtf8(Bytes("\x80")));
}

TEST(HelpText, ReadsHelpTxtOfTheStartFolderOnlyWhenItIsThere) {
    testing::TempDir dir;
    EXPECT_EQ(ReadHelpFile(dir.path()), std::nullopt);
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_directory(dir / "sub" / "help.txt");
    EXPECT_EQ(ReadHelpFile(dir / "sub"), std::nullopt);  // a folder of that name is no help file

    dir.WriteText("help.txt", "\xCF\xF3\xED\xEA\xF2 1\r\n");
    EXPECT_EQ(ReadHelpFile(dir.path()), std::optional<std::string>("Пункт 1"));
}

TEST(HelpText, AHelpTxtThatCannotBeReadFailsWithTheToolsText) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    testing::TempDir dir;
    dir.WriteText("help.txt", "x");
    chmod((dir / "help.txt").c_str(), 0);
    try {
        ReadHelpFile(dir.path());
        ADD_FAILURE() << "an unreadable help.txt must fail";
    } catch (const ToolError& error) {
        EXPECT_EQ(error.text(), "File access denied");
        EXPECT_EQ(error.detail(), (dir / "help.txt").string());
    }
}

}  // namespace
}  // namespace spriteloom::help
