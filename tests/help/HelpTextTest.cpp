/*
 * Checks the built-in help in English and Russian, the choice of language from a locale name, and
 * the reading of a help.txt that a user may supply. The built-in text is tested as a whole and
 * through its parts: the numbered items, then the keys, frames and guides passages, which must
 * appear in it word for word. A help.txt takes another path: its bytes are decoded as UTF-8 or,
 * failing that, as Windows-1251, and its line breaks are unified. A missing file gives no value,
 * while an unreadable one throws a ToolError.
 */
#include "help/HelpText.h"

#include <gtest/gtest.h>

#include <algorithm>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "model/ToolError.h"
#include "support/TempDir.h"

namespace spriteloom::help {
namespace {

// The conversion keeps each byte's bits, so text with bytes of 0x80 and above reaches the decoder
// unchanged.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The numbered items of a help text, in order, each from its "N. " to the blank line after it.
void ExpectNumberedItems(const std::string& text, std::size_t count) {
    // With a start position of 0, rfind can match only at the very beginning, so nothing may come
    // before item 1.
    EXPECT_EQ(text.rfind("1. Type", 0), 0u);
    std::size_t at = 0;
    for (std::size_t n = 2; n <= count; ++n) {
        const std::size_t next = text.find("\n\n" + std::to_string(n) + ". ", at);
        // ASSERT leaves only this helper; the calling test carries on with its next check.
        ASSERT_NE(next, std::string::npos) << n;
        // Each search starts after the previous item's first line break, so item 3 standing before
        // item 2 would not be found.
        at = next + 1;
    }
    EXPECT_EQ(text.find("\n\n" + std::to_string(count + 1) + ". "), std::string::npos);
}

// The Russian list keeps the English captions of the controls and translates only the subjects of
// items 11 and 12, so a marker and its item must stay at the same position in both languages.
TEST(HelpText, NineteenItemsInTheOrderOfTheMarkersInBothLanguages) {
    // Each item names the control its marker sits on.
    struct Case {
        HelpLanguage language;
        std::vector<const char*> subjects;
        const char* word;  // a word that shows the language
    };
    const Case cases[] = {
        {HelpLanguage::Russian,
         {"Type", "Formats", "AddSeparator", "ADD File", "Stretch On/Off", "Delete", "Load DefList",
          "Save As DefList", "Create Def File", "Temp.def", "Кнопка рядом с именем", "Маска", "Creature Wizard",
          "Check For SolidColor", "Type of monster", "Absolute offsets", "Generate Shadow", "Fixed Size",
          "Light border"},
         "существ"},
        {HelpLanguage::English,
         {"Type", "Formats", "AddSeparator", "ADD File", "Stretch On/Off", "Delete", "Load DefList",
          "Save As DefList", "Create Def File", "Temp.def", "The button beside the name", "Name mask",
          "Creature Wizard", "Check For SolidColor", "Type of monster", "Absolute offsets", "Generate Shadow",
          "Fixed Size", "Light border"},
         "creature"},
    };
    for (const Case& c : cases) {
        const auto& items = HelpItems(c.language);
        // Stops the test before the loop below can index past the end of the 19 subjects.
        ASSERT_EQ(items.size(), 19u);
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_NE(items[i].find(c.subjects[i]), std::string::npos) << "item " << i + 1 << ": " << items[i];
            EXPECT_TRUE(IsValidUtf8(Bytes(items[i]))) << i + 1;
        }
        const std::string text = BuiltInHelpText(c.language);
        ExpectNumberedItems(text, 19);
        EXPECT_NE(text.find(c.word), std::string::npos);
    }
    // The English text is English through and through.
    const std::string english = BuiltInHelpText(HelpLanguage::English);
    // Where char is signed, a byte such as 0xD0 is negative and would pass as less than 0x80; the
    // cast prevents that.
    EXPECT_TRUE(std::all_of(english.begin(), english.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
}

TEST(HelpText, BothLanguagesNameTheKeysAndTheListsActions) {
    for (HelpLanguage language : {HelpLanguage::English, HelpLanguage::Russian}) {
        const std::string text = BuiltInHelpText(language);
        EXPECT_NE(text.find(HelpKeysText(language)), std::string::npos);
        for (const char* key : {"Ctrl+A", "Alt+Up", "Alt+Down", "Ctrl+Enter", "Insert separator here", "Ctrl+Z",
                                "Ctrl+Shift+Z", "Ctrl+N", "Ctrl+O", "Ctrl+S", "F1", "F9", "Enter", ".h3l", "10"}) {
            EXPECT_NE(text.find(key), std::string::npos) << key;
        }
    }
}

TEST(HelpText, BothLanguagesEndWithWhereTheGuidesAre) {
    for (HelpLanguage language : {HelpLanguage::English, HelpLanguage::Russian}) {
        const std::string text = BuiltInHelpText(language);
        const std::string guides = HelpGuidesText(language);
        // Without this guard a text shorter than the guides would make the unsigned subtraction
        // wrap, and substr would throw instead of the check failing plainly.
        ASSERT_GE(text.size(), guides.size());
        EXPECT_EQ(text.substr(text.size() - guides.size()), guides);
        for (const char* place : {"docs", "README.md", "/usr/share/doc/spriteloom/docs"})
            EXPECT_NE(guides.find(place), std::string::npos) << place;
        EXPECT_TRUE(IsValidUtf8(Bytes(guides)));
    }
}

TEST(HelpText, BothLanguagesCoverFramePicturesAndTheViewer) {
    for (HelpLanguage language : {HelpLanguage::English, HelpLanguage::Russian}) {
        const std::string text = BuiltInHelpText(language);
        EXPECT_NE(text.find(HelpFramesText(language)), std::string::npos);
        for (const char* word : {"PNG", "BMP", "96", "Alpha threshold", "Viewer", "Ctrl+Shift+P", "Ctrl+Shift+O",
                                 "Escape", "Export GIF...", "Thumbnails"}) {
            EXPECT_NE(text.find(word), std::string::npos) << word;
        }
        // Adding files no longer asks for uncompressed 256-colour BMPs alone.
        EXPECT_NE(HelpItems(language)[3].find("PNG"), std::string::npos);
    }
    // Index 3 is the fourth item, ADD File. The phrase is English, so only the English item is
    // searched for it.
    EXPECT_EQ(HelpItems(HelpLanguage::English)[3].find("Only 256-colour BMPs"), std::string::npos);
}

TEST(HelpText, TheLanguageFollowsTheSystemsLocale) {
    // The language part decides, not the country: ru-UA is Russian and uk_UA is not. Because "rus"
    // gives English, matching the first two letters alone would be wrong.
    const std::pair<const char*, HelpLanguage> cases[] = {
        {"ru_RU", HelpLanguage::Russian},  {"ru", HelpLanguage::Russian},      {"ru-UA", HelpLanguage::Russian},
        {"ru_RU.UTF-8", HelpLanguage::Russian}, {"en_US", HelpLanguage::English}, {"de_DE", HelpLanguage::English},
        {"uk_UA", HelpLanguage::English},  {"C", HelpLanguage::English},       {"", HelpLanguage::English},
        {"rus", HelpLanguage::English},
    };
    for (auto [locale, language] : cases) EXPECT_EQ(HelpLanguageOf(locale), language) << locale;
    EXPECT_NE(PictureNote(HelpLanguage::English), PictureNote(HelpLanguage::Russian));
}

TEST(HelpText, DecodesUtf8AsItIsAndAnythingElseAsWindows1251) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    // The fallback applies to the whole text, not to single bytes. For example, C0 80 is an
    // overlong form of U+0000, so it is invalid UTF-8 and both bytes are read as Windows-1251: C0
    // gives А and 80 gives Ђ. In "ok D0" the last byte opens a two-byte sequence that never ends,
    // so it becomes the Cyrillic Р.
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
    // F4 90 80 80 would decode to 0x110000, one past the last code point. The lone 80 below is a
    // continuation byte with no lead byte.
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
    // The bytes are Windows-1251 and end in a line break, so this also shows that the file's
    // content goes through the same decoding as above.
    EXPECT_EQ(ReadHelpFile(dir.path()), std::optional<std::string>("Пункт 1"));
}

#ifndef _WIN32  // Windows has no file that its owner may not read
TEST(HelpText, AHelpTxtThatCannotBeReadFailsWithTheToolsText) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    testing::TempDir dir;
    dir.WriteText("help.txt", "x");
    // Clearing the mode bits does not hinder removal of the file later, since deleting it needs
    // write access to the folder only.
    chmod((dir / "help.txt").c_str(), 0);
    try {
        ReadHelpFile(dir.path());
        // Reached only if the read returns normally; an exception of another type escapes the
        // handler below and fails the test too.
        ADD_FAILURE() << "an unreadable help.txt must fail";
    } catch (const ToolError& error) {
        EXPECT_EQ(error.text(), "File access denied");
        EXPECT_EQ(error.detail(), (dir / "help.txt").string());
    }
}
#endif

}  // namespace
}  // namespace spriteloom::help
