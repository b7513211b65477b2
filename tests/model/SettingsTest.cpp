/*
 * Pins down how the settings behave as plain data: the values a fresh Settings starts with, how a
 * pick by the user sets off rules that an index set from code does not, and how check boxes change
 * the edit fields tied to them. Each test builds its own Settings, so no state passes between
 * them. The last tests cover the helpers used beside the settings, the type tables and the strict
 * integer parser.
 */
#include "model/Settings.h"

#include <gtest/gtest.h>

#include "model/StrToInt.h"
#include "model/ToolError.h"

namespace spriteloom::model {
namespace {

TEST(Settings, StartState) {
    Settings s;
    EXPECT_EQ(s.encoding.itemIndex, 0);
    EXPECT_EQ(s.defType.itemIndex, 2);
    EXPECT_EQ(s.defType.items[2], "$47 (Buildings and buttons)");
    EXPECT_EQ(s.monsterType.itemIndex, -1);
    EXPECT_FALSE(s.monsterType.enabled);
    ASSERT_EQ(s.monsterType.items.size(), 15u);
    EXPECT_EQ(s.monsterType.items[14], "Custom");
    EXPECT_EQ(s.defFile.text, "Temp.def");
    EXPECT_EQ(s.nameMask.text, "");
    EXPECT_EQ(s.fixedWidth, (EditSetting{"0", false, false}));
    EXPECT_EQ(s.fixedHeight, (EditSetting{"0", false, false}));
    EXPECT_EQ(s.offsetX, (EditSetting{"Auto", false, true}));
    EXPECT_EQ(s.offsetY, (EditSetting{"Auto", false, true}));
    EXPECT_EQ(s.shadow.caption, "Generate Shadow ");
    EXPECT_EQ(s.lightBorder.caption, "Create Light border (For Check only)");
    for (Check c : {Check::Shadow, Check::LightBorder, Check::FixedSize, Check::FixedOffsetX, Check::FixedOffsetY, Check::PaletteCheck})
        EXPECT_FALSE(s.IsChecked(c));
}

TEST(Settings, TypePickSelectsFormatsWithoutTheFormatsRule) {
    const std::pair<int, int> cases[] = {{0, 2}, {1, 4}, {2, 6}, {3, 4}};
    for (auto [type, formats] : cases) {
        Settings s;
        // Item 7 switches monsterType on. A user's pick of item 6 switches it off again, as the
        // next test shows, so a type pick that ran the Formats rule would be caught by the check
        // of `enabled` below.
        s.UserPick(Combo::DefType, 7);  // enables monsterType with "Zealot"
        s.SetItemIndex(Combo::MonsterType, 5);
        s.UserPick(Combo::Encoding, type);
        EXPECT_EQ(s.defType.itemIndex, formats) << "type " << type;
        EXPECT_TRUE(s.monsterType.enabled) << "the Formats rule must not run";
        EXPECT_EQ(s.monsterType.itemIndex, 5);
    }
}

TEST(Settings, FormatsPickEnablesMonsterTypeOnlyForMonsters) {
    Settings s;
    s.UserPick(Combo::DefType, 7);
    EXPECT_TRUE(s.monsterType.enabled);
    EXPECT_EQ(s.monsterType.itemIndex, 0);
    s.UserPick(Combo::DefType, 6);
    EXPECT_FALSE(s.monsterType.enabled);
    EXPECT_EQ(s.monsterType.itemIndex, 0) << "keeps its item";
    s.SetItemIndex(Combo::DefType, 7);  // from code: no reaction
    EXPECT_FALSE(s.monsterType.enabled);
}

TEST(Settings, ItemIndexOutOfRangeLeavesNoItem) {
    Settings s;
    // The encoding list has items 0 to 3, so 4 is the first index past its end. The monster list
    // has 15 items, which makes 14 its last valid index.
    s.SetItemIndex(Combo::Encoding, 4);
    EXPECT_EQ(s.encoding.itemIndex, -1);
    s.SetItemIndex(Combo::MonsterType, 14);
    EXPECT_EQ(s.monsterType.itemIndex, 14);
    s.SetItemIndex(Combo::MonsterType, -7);
    EXPECT_EQ(s.monsterType.itemIndex, -1);
}

TEST(Settings, FixedSizeEnablesItsFieldsAndKeepsTheirTexts) {
    Settings s;
    s.fixedWidth.text = "450";
    s.SetChecked(Check::FixedSize, true);
    EXPECT_TRUE(s.fixedWidth.enabled);
    EXPECT_TRUE(s.fixedHeight.enabled);
    s.SetChecked(Check::FixedSize, false);
    EXPECT_FALSE(s.fixedWidth.enabled);
    EXPECT_EQ(s.fixedWidth.text, "450");
}

TEST(Settings, OffsetBoxesFlipTheirFieldAndRewriteItsText) {
    Settings s;
    s.SetChecked(Check::FixedOffsetX, true);
    EXPECT_EQ(s.offsetX, (EditSetting{"0", true, false}));
    // A typed offset does not survive the box: unchecking puts "Auto" back, unlike the fixed size
    // fields, which keep "450".
    s.offsetX.text = "-175";
    s.SetChecked(Check::FixedOffsetX, false);
    EXPECT_EQ(s.offsetX, (EditSetting{"Auto", false, true}));
    s.SetChecked(Check::FixedOffsetY, true);
    s.SetChecked(Check::FixedOffsetY, true);  // no change: no reaction
    EXPECT_EQ(s.offsetY, (EditSetting{"0", true, false}));
}

TEST(TypeTables, DefTypeAndEncodingType) {
    // The codes count down from 0x49: item 2 gives 0x47, the "$47" in the start state's item text,
    // and item 7 gives 0x42.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(DefTypeCode(k), 0x49 - k);
    // The items are rotated against the stored types, with the last item standing for type 0. Both
    // directions are checked, so the two functions must stay each other's inverse.
    const int encoding[] = {1, 2, 3, 0};
    for (int item = 0; item < 4; ++item) {
        EXPECT_EQ(FrameEncodingTypeOf(item), encoding[item]);
        EXPECT_EQ(TypeItemOf(encoding[item]), item);
    }
    EXPECT_EQ(FrameEncodingTypeOf(-1), -1);
}

TEST(StrToInt, AcceptsOnlyAnOptionallySignedDecimal) {
    // Both ends of the 32-bit range are accepted. The lowest value is written as a subtraction
    // because 2147483648 does not fit an int before the minus is applied.
    const std::pair<const char*, std::int32_t> good[] = {
        {"0", 0}, {"450", 450}, {"-175", -175}, {"+12", 12}, {"007", 7}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}};
    for (auto [text, value] : good) EXPECT_EQ(StrToInt(text), value) << text;
    for (const char* text : {"", "-", "+", " 1", "1 ", "1.5", "0x10", "$10", "Auto", "2147483648", "1e3"}) {
        try {
            StrToInt(text);
            // Without this line a wrongly accepted text would pass unnoticed, as the only check is
            // in the handler.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

}  // namespace
}  // namespace spriteloom::model
