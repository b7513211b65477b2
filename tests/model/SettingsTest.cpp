/*
 * Checks the start values of the settings, the rules by which one control changes another, the
 * tables between list items and type codes, and the integer parser. UserPick acts as the user does
 * and runs a combo box's rule, while SetItemIndex only stores the item; SetChecked runs its rule
 * when the box really changes. A test picks the call according to whether the rule is meant to
 * run.
 */
#include "model/Settings.h"

#include <gtest/gtest.h>

#include "model/StrToInt.h"
#include "model/ToolError.h"

namespace spriteloom::model {
namespace {

TEST(Settings, StartState) {
    Settings s;
    EXPECT_EQ(s.ComboBox2.itemIndex, 0);
    EXPECT_EQ(s.ComboBox1.itemIndex, 2);
    EXPECT_EQ(s.ComboBox1.items[2], "$47 (Buildings and buttons)");
    EXPECT_EQ(s.ComboBox3.itemIndex, -1);
    EXPECT_FALSE(s.ComboBox3.enabled);
    EXPECT_EQ(s.ComboBox3.items.size(), 15u);
    EXPECT_EQ(s.ComboBox3.items[14], "Custom");
    EXPECT_EQ(s.Edit3.text, "Temp.def");
    EXPECT_EQ(s.Edit4.text, "");
    EXPECT_EQ(s.Edit1, (EditSetting{"0", false, false}));
    EXPECT_EQ(s.Edit2, (EditSetting{"0", false, false}));
    EXPECT_EQ(s.Edit5, (EditSetting{"Auto", false, true}));
    EXPECT_EQ(s.Edit6, (EditSetting{"Auto", false, true}));
    EXPECT_EQ(s.CB2.caption, "Generate Shadow ");
    EXPECT_EQ(s.CB3.caption, "Create Light border (For Check only)");
    for (Check c : {Check::CB2, Check::CB3, Check::CB4, Check::CB5, Check::CB6, Check::CheckBox2})
        EXPECT_FALSE(s.IsChecked(c));
}

TEST(Settings, TypePickSelectsFormatsWithoutTheFormatsRule) {
    const std::pair<int, int> cases[] = {{0, 2}, {1, 4}, {2, 6}, {3, 4}};
    for (auto [type, formats] : cases) {
        Settings s;
        // ComboBox3 is enabled and given item 5 first, so a trace of the Formats rule would show:
        // none of the Formats items set here is 7, the one that enables it.
        s.UserPick(Combo::ComboBox1, 7);  // enables ComboBox3 with "Zealot"
        s.SetItemIndex(Combo::ComboBox3, 5);
        s.UserPick(Combo::ComboBox2, type);
        EXPECT_EQ(s.ComboBox1.itemIndex, formats) << "type " << type;
        EXPECT_TRUE(s.ComboBox3.enabled) << "the Formats rule must not run";
        EXPECT_EQ(s.ComboBox3.itemIndex, 5);
    }
}

TEST(Settings, FormatsPickEnablesMonsterTypeOnlyForMonsters) {
    Settings s;
    s.UserPick(Combo::ComboBox1, 7);
    EXPECT_TRUE(s.ComboBox3.enabled);
    EXPECT_EQ(s.ComboBox3.itemIndex, 0);
    s.UserPick(Combo::ComboBox1, 6);
    EXPECT_FALSE(s.ComboBox3.enabled);
    EXPECT_EQ(s.ComboBox3.itemIndex, 0) << "keeps its item";
    s.SetItemIndex(Combo::ComboBox1, 7);  // from code: no reaction
    EXPECT_FALSE(s.ComboBox3.enabled);
}

TEST(Settings, ItemIndexOutOfRangeLeavesNoItem) {
    Settings s;
    s.SetItemIndex(Combo::ComboBox2, 4);
    EXPECT_EQ(s.ComboBox2.itemIndex, -1);
    // 14 is the last of fifteen items and is taken although the box is disabled; an index outside
    // the items is stored as -1.
    s.SetItemIndex(Combo::ComboBox3, 14);
    EXPECT_EQ(s.ComboBox3.itemIndex, 14);
    s.SetItemIndex(Combo::ComboBox3, -7);
    EXPECT_EQ(s.ComboBox3.itemIndex, -1);
}

TEST(Settings, FixedSizeEnablesItsFieldsAndKeepsTheirTexts) {
    Settings s;
    s.Edit1.text = "450";
    s.SetChecked(Check::CB4, true);
    EXPECT_TRUE(s.Edit1.enabled);
    EXPECT_TRUE(s.Edit2.enabled);
    s.SetChecked(Check::CB4, false);
    EXPECT_FALSE(s.Edit1.enabled);
    EXPECT_EQ(s.Edit1.text, "450");
}

TEST(Settings, OffsetBoxesFlipTheirFieldAndRewriteItsText) {
    Settings s;
    s.SetChecked(Check::CB5, true);
    EXPECT_EQ(s.Edit5, (EditSetting{"0", true, false}));
    // Switching CB5 off discards a typed offset for "Auto", whereas CB4 keeps the texts of its
    // fields.
    s.Edit5.text = "-175";
    s.SetChecked(Check::CB5, false);
    EXPECT_EQ(s.Edit5, (EditSetting{"Auto", false, true}));
    s.SetChecked(Check::CB6, true);
    s.SetChecked(Check::CB6, true);  // no change: no reaction
    EXPECT_EQ(s.Edit6, (EditSetting{"0", true, false}));
}

TEST(TypeTables, DefTypeAndEncodingType) {
    for (int k = 0; k < 10; ++k) EXPECT_EQ(DefTypeCode(k), 0x49 - k);
    // The two functions undo each other: item 3 gives 0, and 0 leads back to item 3. -1, no item,
    // stays -1.
    const int encoding[] = {1, 2, 3, 0};
    for (int item = 0; item < 4; ++item) {
        EXPECT_EQ(FrameEncodingTypeOf(item), encoding[item]);
        EXPECT_EQ(TypeItemOf(encoding[item]), item);
    }
    EXPECT_EQ(FrameEncodingTypeOf(-1), -1);
}

TEST(StrToInt, AcceptsOnlyAnOptionallySignedDecimal) {
    // The smallest value is written as a subtraction because 2147483648 alone does not fit an int.
    const std::pair<const char*, std::int32_t> good[] = {
        {"0", 0}, {"450", 450}, {"-175", -175}, {"+12", 12}, {"007", 7}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}};
    for (auto [text, value] : good) EXPECT_EQ(StrToInt(text), value) << text;
    for (const char* text : {"", "-", "+", " 1", "1 ", "1.5", "0x10", "$10", "Auto", "2147483648", "1e3"}) {
        try {
            StrToInt(text);
            // ADD_FAILURE lets the loop go on to the remaining texts, where FAIL would leave the
            // test.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

}  // namespace
}  // namespace spriteloom::model
