/*
 * Sets the start-up values of the option controls and applies the rules that tie them together.
 * SetItemIndex stores an index and triggers nothing, while UserPick and SetChecked store the new
 * state and then run the reaction for that control. A Type pick moves Formats, a Formats pick
 * switches the monster box, and three of the check boxes open or close edit fields. The functions
 * at the end map item positions to codes and back, so the order of the captions is part of the
 * rules.
 */
#include "model/Settings.h"

namespace spriteloom::model {

Settings::Settings() {
    encoding = {"Type",
                 {"1 (Buttons,backgrounds,other..)", "2 (Rivers,roads,shadows)", "3 (Map object)", "0 {Terrain}"},
                 -1,
                 true};
    // The positions carry meaning: DefTypeCode, kFormatsFor and kFormatsMonsters all count on this
    // order, so moving a caption changes the type it selects.
    defType = {"Formats",
                 {"$49 {Heroes On Map}", "$48 {Unknow)", "$47 (Buildings and buttons)", "$46 {Unknow)",
                  "$45 {Terrain}", "$44 (Map object)", "$43 (Map object)", "$42 (Monsters)", "$41 {Unknow}",
                  "$40 {Spells in Battle}"},
                 -1,
                 true};
    // The dashed lines are ordinary items that take up an index, which is what puts "Custom" at 14
    // (MonsterTypeCustom).
    monsterType = {"Type of monster",
                 {"Zealot", "----------", "Snapshooter", "Titan", "Ghost", "Writh", "----------", "Golems", "Devil",
                  "Edinorog(Unicorn)", "Crusaider", "----------", "Green Dragon", "----------", "Custom"},
                 -1,
                 false};
    defFile = {"Temp.def", true, false};
    nameMask = {"", true, false};
    shadow = {"Generate Shadow ", false};
    lightBorder = {"Create Light border (For Check only)", false};
    fixedSize = {"Fixed Size:", false};
    fixedWidth = {"0", false, false};
    fixedHeight = {"0", false, false};
    paletteCheck = {"Check For SolidColor", false};
    fixedOffsetX = {"X:", false};
    offsetX = {"Auto", false, true};
    fixedOffsetY = {"Y:", false};
    offsetY = {"Auto", false, true};
    // The start-up state: Type item 0 picked, which selects Formats item 2 ($47).
    encoding.itemIndex = kTypeButtons;
    // Must follow the assignment above, which it reads. DefTypeChanged does not run here, so the
    // monster box stays disabled with no item.
    EncodingChanged();
}

ComboSetting& Settings::combo(Combo c) {
    switch (c) {
        case Combo::DefType: return defType;
        case Combo::Encoding: return encoding;
        // The last enumerator leaves the switch, so that every path ends in a return.
        case Combo::MonsterType: break;
    }
    return monsterType;
}
// The cast shares one switch between both overloads; the non-const one must therefore only pick a
// reference and never write.
const ComboSetting& Settings::combo(Combo c) const { return const_cast<Settings*>(this)->combo(c); }

CheckSetting& Settings::check(Check c) {
    switch (c) {
        case Check::Shadow: return shadow;
        case Check::LightBorder: return lightBorder;
        case Check::FixedSize: return fixedSize;
        case Check::FixedOffsetX: return fixedOffsetX;
        case Check::FixedOffsetY: return fixedOffsetY;
        case Check::PaletteCheck: break;
    }
    return paletteCheck;
}
const CheckSetting& Settings::check(Check c) const { return const_cast<Settings*>(this)->check(c); }

EditSetting& Settings::edit(Edit e) {
    switch (e) {
        case Edit::FixedWidth: return fixedWidth;
        case Edit::FixedHeight: return fixedHeight;
        case Edit::DefFile: return defFile;
        case Edit::NameMask: return nameMask;
        case Edit::OffsetX: return offsetX;
        case Edit::OffsetY: break;
    }
    return offsetY;
}
const EditSetting& Settings::edit(Edit e) const { return const_cast<Settings*>(this)->edit(e); }

void Settings::SetItemIndex(Combo c, int index) {
    ComboSetting& box = combo(c);
    // With the ten Formats items, 9 is kept while 10 or -5 becomes -1.
    box.itemIndex = (index >= 0 && index < static_cast<int>(box.items.size())) ? index : -1;
}

void Settings::UserPick(Combo c, int index) {
    SetItemIndex(c, index);
    switch (c) {
        case Combo::DefType: DefTypeChanged(); break;
        case Combo::Encoding: EncodingChanged(); break;
        case Combo::MonsterType: break;
    }
}

void Settings::SetChecked(Check c, bool checked) {
    CheckSetting& box = check(c);
    // The offset reactions flip their field instead of reading the box, so running one without a
    // real change would leave field and box out of step.
    if (box.checked == checked) return;
    box.checked = checked;
    switch (c) {
        case Check::FixedSize: FixedSizeToggled(); break;
        case Check::FixedOffsetX: FixedOffsetXToggled(); break;
        case Check::FixedOffsetY: FixedOffsetYToggled(); break;
        default: break;
    }
}

void Settings::EncodingChanged() {
    // Type item -> Formats item; set from code, so the Formats rule does not run.
    static constexpr int kFormatsFor[] = {2, 4, 6, 4};
    int item = encoding.itemIndex;
    // Type item 2 gives Formats item 6 ($43). With no Type item, Formats keeps its selection.
    if (item >= 0 && item < 4) SetItemIndex(Combo::DefType, kFormatsFor[item]);
}

void Settings::DefTypeChanged() {
    if (defType.itemIndex == kFormatsMonsters) {
        monsterType.enabled = true;
        // Picking monsters starts again at the first monster type, even when monsters were already
        // selected; leaving them keeps the item and just disables the box.
        SetItemIndex(Combo::MonsterType, 0);
    } else {
        monsterType.enabled = false;
    }
}

void Settings::MonsterTypeFollowsDefType() { monsterType.enabled = defType.itemIndex == kFormatsMonsters; }

void Settings::FixedSizeToggled() {
    fixedWidth.enabled = fixedSize.checked;
    fixedHeight.enabled = fixedSize.checked;
}

namespace {
// Turns a disabled, read-only "Auto" into an editable "0", and the next call turns it back. A
// typed offset is lost when the field returns to "Auto".
void FlipOffsetEdit(EditSetting& edit) {
    edit.enabled = !edit.enabled;
    edit.readOnly = !edit.readOnly;
    edit.text = edit.enabled ? "0" : "Auto";
}
}  // namespace

void Settings::FixedOffsetXToggled() { FlipOffsetEdit(offsetX); }
void Settings::FixedOffsetYToggled() { FlipOffsetEdit(offsetY); }

int DefTypeCode(int formatsItem) { return 73 - formatsItem; }

int FormatsItemOf(std::uint32_t defTypeCode) {
    // The range is checked while the value is still unsigned, so a huge code cannot turn negative
    // in the cast. 0x42 is 66 and gives item 7.
    return defTypeCode >= 0x40 && defTypeCode <= 0x49 ? 73 - static_cast<int>(defTypeCode) : -1;
}

int FrameEncodingTypeOf(int typeItem) {
    static constexpr int kTypes[] = {1, 2, 3, 0};
    return (typeItem >= 0 && typeItem < 4) ? kTypes[typeItem] : -1;
}

int TypeItemOf(int encodingType) {
    // Must stay the inverse of kTypes above: type 0 gives item 3, and kTypes[3] is 0.
    static constexpr int kItems[] = {3, 0, 1, 2};
    return (encodingType >= 0 && encodingType < 4) ? kItems[encodingType] : -1;
}

}  // namespace spriteloom::model
