#include "projects/BmpFolderChoice.h"

#include <gtest/gtest.h>

namespace spriteloom::projects {
namespace {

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
    EXPECT_EQ(choice.items(), (std::vector<std::string>{"Default", "/art/old/", "/art/new/", "/art/old/"}));
    EXPECT_EQ(choice.itemIndex(), 3);
    EXPECT_EQ(choice.text(), "/art/old/");
    EXPECT_EQ(choice.BmpFolder(), "/art/old/");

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
    EXPECT_EQ(choice.itemIndex(), -1);
    EXPECT_EQ(choice.BmpFolder(), "");
    choice.Select(7);
    EXPECT_EQ(choice.BmpFolder(), "");
}

TEST(BmpFolderChoice, TrailingSeparator) {
    EXPECT_EQ(WithTrailingSeparator("/a"), "/a/");
    EXPECT_EQ(WithTrailingSeparator("/"), "/");
    EXPECT_EQ(WithTrailingSeparator("C:\\art\\"), "C:\\art\\");
    EXPECT_EQ(WithTrailingSeparator(""), "");
}

}  // namespace
}  // namespace spriteloom::projects
