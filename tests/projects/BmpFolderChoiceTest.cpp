/*
 * Checks the list of BMP folders a user can browse for and pick from. Item 0 is "Default" and
 * stands for no folder, and each confirmed browse adds an item and selects it. The folder in use
 * follows the selected index, not the text shown.
 */
#include "projects/BmpFolderChoice.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace spriteloom::projects {
namespace {

// The separator a chosen folder gets at its end: '\\' on Windows.
const std::string kSep(1, static_cast<char>(std::filesystem::path::preferred_separator));

TEST(BmpFolderChoice, StartsWithDefaultAndNoFolder) {
    BmpFolderChoice choice;
    EXPECT_EQ(choice.items(), (std::vector<std::string>{"Default"}));
    EXPECT_EQ(choice.itemIndex(), 0);
    EXPECT_EQ(choice.text(), "Default");
    EXPECT_EQ(choice.BmpFolder(), "");
}

TEST(BmpFolderChoice, EachBrowseAppendsAndSelects) {
    BmpFolderChoice choice;
    choice.BitBtn1Click(std::nullopt);  // cancelled
    EXPECT_EQ(choice.items().size(), 1u);
    EXPECT_EQ(choice.itemIndex(), 0);

    choice.BitBtn1Click("/art/old");
    choice.BitBtn1Click("/art/new/");
    choice.BitBtn1Click("/art/old");  // listed again
    // A separator is added only where one is missing, and a folder chosen twice is listed twice.
    EXPECT_EQ(choice.items(), (std::vector<std::string>{"Default", "/art/old" + kSep, "/art/new/", "/art/old" + kSep}));
    EXPECT_EQ(choice.itemIndex(), 3);
    EXPECT_EQ(choice.text(), "/art/old" + kSep);
    EXPECT_EQ(choice.BmpFolder(), "/art/old" + kSep);

    choice.Select(2);
    EXPECT_EQ(choice.BmpFolder(), "/art/new/");
    choice.Select(0);
    EXPECT_EQ(choice.BmpFolder(), "") << "back to Default";
    choice.BitBtn1Click(std::nullopt);
    EXPECT_EQ(choice.itemIndex(), 0) << "a cancelled browse changes nothing";
}

TEST(BmpFolderChoice, TypedTextIsNotUsed) {
    BmpFolderChoice choice;
    choice.BitBtn1Click("/art");
    choice.TypeText("/typed/");
    // Typing drops the selection to -1, so the folder is empty although "/art" is still listed.
    EXPECT_EQ(choice.itemIndex(), -1);
    EXPECT_EQ(choice.BmpFolder(), "");
    // Index 7 is past the two items and also yields no folder.
    choice.Select(7);
    EXPECT_EQ(choice.BmpFolder(), "");
}

TEST(BmpFolderChoice, TrailingSeparator) {
    EXPECT_EQ(WithTrailingSeparator("/a"), "/a" + kSep);
    // A root stays a single separator, and an empty text stays empty instead of turning into the
    // root.
    EXPECT_EQ(WithTrailingSeparator("/"), "/");
    EXPECT_EQ(WithTrailingSeparator("C:\\art\\"), "C:\\art\\");
    EXPECT_EQ(WithTrailingSeparator(""), "");
}

}  // namespace
}  // namespace spriteloom::projects
