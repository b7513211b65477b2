/*
 * Turns command-line words into a SettingsOverride and applies it to a workspace, checking both
 * halves. The Parse functions take the text of one value and give an empty result for what they
 * refuse. SettingsOverrideFromFlags gathers a list of flags and their values into an override and
 * throws ToolError for words it refuses. ApplySettingsOverride then writes the fields that were
 * given into the workspace's controls, frame marks and group ids. Its last argument names the
 * input and comes back as the detail of an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/SettingsOverride.h"
#include "model/ToolError.h"
#include "model/Workspace.h"

namespace spriteloom::compiler {
namespace {

using model::Check;
using model::Combo;

// Bare digits are read as hex too, so "40" is 0x40 and not forty. A well-formed number is not
// enough: "39" fails, because the value must also be a DEF type the parser knows.
TEST(SettingsOverrideParsing, TakesEachFlagsFormsAndNothingElse) {
    EXPECT_EQ(ParseDefType("$42"), 0x42u);
    EXPECT_EQ(ParseDefType("0x49"), 0x49u);
    EXPECT_EQ(ParseDefType("40"), 0x40u);
    for (const char* bad : {"4A", "39", "$", "0x4", "042", "", "x42"}) EXPECT_FALSE(ParseDefType(bad)) << bad;

    // Frame numbers start at 1, which is why "0" is refused below. Ranges include both ends, so
    // "3-5" gives 3, 4 and 5, and a range that runs backwards, such as "5-3", is refused instead
    // of being turned round.
    const auto border = ParseFrameSelection("1,3-5,9");
    ASSERT_TRUE(border);
    std::vector<int> in;
    for (int f = 1; f <= 10; ++f)
        if (border->Contains(f)) in.push_back(f);
    EXPECT_EQ(in, (std::vector<int>{1, 3, 4, 5, 9}));
    EXPECT_EQ(border->Last(), 9);
    // The words work in any case, and "ALL" has no upper end: it contains 12345 without knowing
    // how many frames the input has.
    EXPECT_TRUE(ParseFrameSelection("ALL")->Contains(12345));
    EXPECT_FALSE(ParseFrameSelection("none")->Contains(1));
    for (const char* bad : {"", "0", "1,", ",1", "5-3", "1-", "-2", "a", "1 ,2", "1;2"})
        EXPECT_FALSE(ParseFrameSelection(bad)) << bad;

    const auto size = ParseFixedSize("450x400");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 450);
    EXPECT_EQ(size->height, 400);
    EXPECT_TRUE(ParseFixedSize("1X1"));
    // "0x400" is read as a width of 0 and a height of 400, not as a hex number, and a zero side is
    // refused.
    for (const char* bad : {"450", "0x400", "450x0", "x400", "450x", "-1x5", "4 x 4", "450x400x2"})
        EXPECT_FALSE(ParseFixedSize(bad)) << bad;

    EXPECT_EQ(ParseOffset("-12")->value, -12);
    EXPECT_TRUE(ParseOffset("-12")->absolute);
    EXPECT_FALSE(ParseOffset("Auto")->absolute);
    // 99999999999 does not fit a 32-bit int, so the parser has to notice overflow instead of
    // wrapping round.
    for (const char* bad : {"", "1.5", "99999999999", "12px"}) EXPECT_FALSE(ParseOffset(bad)) << bad;

    EXPECT_EQ(ParseMonsterType("3"), 3);
    // The word stands for item 14, the last one accepted: "15" is refused below.
    EXPECT_EQ(ParseMonsterType("Custom"), model::MonsterTypeCustom);
    for (const char* bad : {"15", "-1", "Titan", ""}) EXPECT_FALSE(ParseMonsterType(bad)) << bad;

    EXPECT_EQ(ParseGroupIds("0,2,10,255"), (std::vector<std::uint8_t>{0, 2, 10, 255}));
    for (const char* bad : {"", "256", "1,,2", "1, 2", "-1"}) EXPECT_FALSE(ParseGroupIds(bad)) << bad;
    // Builds "0,1,...,22", which is 23 ids. Each of them fits in a byte, so the refusal comes from
    // their count alone.
    std::string ids23 = "0";
    for (int i = 1; i < 23; ++i) ids23 += "," + std::to_string(i);
    EXPECT_FALSE(ParseGroupIds(ids23));
}

// Shares one small input among the tests that apply an override. Its list has six entries for five
// frames, because the separator after f2 takes entry 3, so f3 and f4 are entries 4 and 5. Tests
// that count frames rely on that difference.
class ApplyOverride : public ::testing::Test {
protected:
    // Two groups of three and two frames, the list not closed at its end.
    ApplyOverride() {
        workspace.Start("/work");
        for (int i = 0; i < 5; ++i) {
            workspace.frames.Append("f" + std::to_string(i) + ".bmp");
            if (i == 2) workspace.frames.AddSeparator();
        }
        // These sizes differ from the 450 x 399 that a test sets later, so a value left over from
        // here would show.
        workspace.settings.fixedWidth.text = "452";  // as a load shows the first frame's size
        workspace.settings.fixedHeight.text = "400";
    }

    // Gives one flag for each list entry, separators included, so the result has six elements for
    // the five frames.
    std::vector<bool> Marks() const {
        std::vector<bool> marks;
        for (const auto& e : workspace.frames.entries()) marks.push_back(e.mark);
        return marks;
    }

    model::Workspace workspace;
};

// The flags a printed compile command carries, read back as the command line reads them (the
// rebuild check of an animation file compiles with exactly those).
TEST(SettingsOverrideFlags, ReadsTheWordsOfACompileCommand) {
    // --no-shadow and --palette-check stand alone, while the other flags take the next word as
    // their value. The empty word after --mask is such a value and must not be skipped as if
    // nothing were there.
    const SettingsOverride read = SettingsOverrideFromFlags(
        {"--def-type", "$42", "--encoding", "3", "--no-shadow", "--fixed-size", "20x30", "--offset-x", "auto",
         "--mask", "", "--monster-type", "custom", "--group-ids", "4,5", "--palette-check", "--border", "1-2"});
    EXPECT_EQ(read.defType, 0x42u);
    EXPECT_EQ(read.encoding, 3);
    EXPECT_EQ(read.shadow, false);
    ASSERT_TRUE(read.fixedSize);
    EXPECT_EQ(read.fixedSize->width, 20);
    EXPECT_EQ(read.fixedSize->height, 30);
    // "auto" is a setting that was given: the field is filled, and only its absolute flag is
    // false. That differs from an absent --offset-x, which leaves the field empty.
    ASSERT_TRUE(read.offsetX);
    EXPECT_FALSE(read.offsetX->absolute);
    EXPECT_EQ(read.mask, "");
    EXPECT_EQ(read.monsterType, 14);
    EXPECT_EQ(read.groupIds, (std::vector<std::uint8_t>{4, 5}));
    EXPECT_EQ(read.paletteCheck, true);
    ASSERT_TRUE(read.border);
    EXPECT_TRUE(read.border->Contains(2));
    EXPECT_TRUE(SettingsOverrideFromFlags({}).empty());

    // Refused are a value out of range, a missing value, an unknown DEF type, and two flags that
    // belong to the command but change no setting.
    const std::vector<std::vector<std::string>> refused = {
        {"--encoding", "4"}, {"--encoding"}, {"--def-type", "$50"}, {"--jobs", "2"}, {"-o", "x.def"}};
    for (const auto& words : refused) EXPECT_THROW(SettingsOverrideFromFlags(words), ToolError) << words.front();
}

TEST_F(ApplyOverride, NothingGivenChangesNothing) {
    // The copy is taken first because the override is applied to the workspace in place.
    const model::Workspace before = workspace;
    ApplySettingsOverride(workspace, {}, "in.h3l");
    EXPECT_EQ(workspace.settings, before.settings);
    EXPECT_EQ(workspace.frames, before.frames);
    EXPECT_EQ(workspace.groupIds, before.groupIds);
}

TEST_F(ApplyOverride, SetsEachControlAsTheWindowHoldsIt) {
    SettingsOverride o;
    o.defType = 0x42;
    o.encoding = 3;
    o.shadow = true;
    o.fixedSize = FixedSizeSetting{true, 450, 399};
    o.offsetX = OffsetSetting{true, -7};
    o.offsetY = OffsetSetting{true, 0};
    o.mask = "ab";
    o.monsterType = 3;
    o.paletteCheck = true;
    ApplySettingsOverride(workspace, o, "in.h3l");
    // A reference, not a copy: the checks after the second override below read the changed
    // workspace through it.
    const model::Settings& s = workspace.settings;
    EXPECT_EQ(s.defType.itemIndex, 7);
    // The item index is not the encoding number: encoding 3 sits at item 2.
    EXPECT_EQ(s.encoding.itemIndex, 2);
    // No change reaction of the combo boxes: "Type of monster" stays disabled.
    EXPECT_FALSE(s.monsterType.enabled);
    EXPECT_EQ(s.monsterType.itemIndex, 3);
    EXPECT_TRUE(s.IsChecked(Check::Shadow));
    EXPECT_TRUE(s.IsChecked(Check::FixedSize));
    EXPECT_TRUE(s.fixedWidth.enabled);
    EXPECT_EQ(s.fixedWidth.text, "450");  // the given size stands, not the first frame's
    EXPECT_EQ(s.fixedHeight.text, "399");
    EXPECT_TRUE(s.IsChecked(Check::FixedOffsetX));
    EXPECT_EQ(s.offsetX.text, "-7");
    EXPECT_TRUE(s.offsetX.enabled);
    EXPECT_FALSE(s.offsetX.readOnly);
    EXPECT_EQ(s.offsetY.text, "0");
    EXPECT_EQ(s.nameMask.text, "ab");
    EXPECT_TRUE(s.IsChecked(Check::PaletteCheck));

    // And back off: offsets "Auto", no fixed size, no shadow, no palette check.
    SettingsOverride off;
    off.shadow = false;
    off.fixedSize = FixedSizeSetting{};
    off.offsetX = OffsetSetting{};
    off.paletteCheck = false;
    // Applied on top of the first override, so the checks show controls being switched off again
    // and not merely left at their start values.
    ApplySettingsOverride(workspace, off, "in.h3l");
    EXPECT_FALSE(s.IsChecked(Check::Shadow));
    EXPECT_FALSE(s.IsChecked(Check::FixedSize));
    EXPECT_FALSE(s.fixedWidth.enabled);
    EXPECT_FALSE(s.IsChecked(Check::FixedOffsetX));
    EXPECT_EQ(s.offsetX.text, "Auto");
    EXPECT_FALSE(s.IsChecked(Check::PaletteCheck));
}

TEST_F(ApplyOverride, BorderMarksExactlyTheFramesNamedCountingFramesOnly) {
    // SetMark counts entries from 0, so this marks f1, which is frame 2 for --border.
    workspace.frames.SetMark(1, true);  // a mark of the input goes when --border names others
    SettingsOverride o;
    o.border = *ParseFrameSelection("1,3-4");
    ApplySettingsOverride(workspace, o, "in.h3l");
    // Entries: f0 f1 f2 | f3 f4; frames 1, 3 and 4 are f0, f2 and f3.
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, true, false, true, false}));
    // Naming frames also ticks the light border box, and "none" clears the box together with the
    // marks.
    EXPECT_TRUE(workspace.settings.IsChecked(Check::LightBorder));

    o.border = *ParseFrameSelection("none");
    ApplySettingsOverride(workspace, o, "in.h3l");
    EXPECT_EQ(Marks(), std::vector<bool>(6, false));
    EXPECT_FALSE(workspace.settings.IsChecked(Check::LightBorder));

    // The list has six entries but only five frames. A limit that counted the separator would let
    // frame 6 through.
    o.border = *ParseFrameSelection("6");
    try {
        ApplySettingsOverride(workspace, o, "in.h3l");
        ADD_FAILURE() << "not refused";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "--border names frame 6, and the input has 5 frames");
        EXPECT_EQ(e.detail(), "in.h3l");
    }
}

TEST_F(ApplyOverride, GroupIdsSelectCustomAndMustGiveEveryGroupAnId) {
    SettingsOverride o;
    // No monster type is given, so the ids alone make the override select the custom item. One id
    // goes to each of the two groups, in list order.
    o.groupIds = std::vector<std::uint8_t>{5, 9};
    ApplySettingsOverride(workspace, o, "in.h3l");
    EXPECT_EQ(workspace.settings.monsterType.itemIndex, model::MonsterTypeCustom);
    EXPECT_EQ(workspace.groupIds[0], 5);
    EXPECT_EQ(workspace.groupIds[1], 9);

    // Three ids for two groups do not match, which is an error under the custom type.
    o.groupIds = std::vector<std::uint8_t>{5, 9, 11};
    EXPECT_THROW(ApplySettingsOverride(workspace, o, "in.h3l"), ToolError);

    // With another monster type the first id is where counting starts; the count is free.
    o.monsterType = 3;
    // The monster type set just before wins over the switch to custom, and a single id is enough
    // for two groups.
    o.groupIds = std::vector<std::uint8_t>{2};
    ApplySettingsOverride(workspace, o, "in.h3l");
    EXPECT_EQ(workspace.settings.monsterType.itemIndex, 3);
    EXPECT_EQ(workspace.groupIds[0], 2);
}

}  // namespace
}  // namespace spriteloom::compiler
