/*
 * Sets up the start values of the main window's controls, applies the rules by which one control
 * changes another, and converts between list positions and DEF codes. UserPick stores an index and
 * then runs that combo box's rule, whereas SetItemIndex stores it alone. SetChecked runs a check
 * box's rule only when its state really changes. The combo, check and edit accessors map an enum
 * value to its member.
 */
#include "model/Settings.h"

namespace spriteloom::model {

Settings::Settings() {
    ComboBox2 = {"Type",
                 {"1 (Buttons,backgrounds,other..)", "2 (Rivers,roads,shadows)", "3 (Map object)", "0 {Terrain}"},
                 -1,
                 true};
    ComboBox1 = {"Formats",
                 {"$49 {Heroes On Map}", "$48 {Unknow)", "$47 (Buildings and buttons)", "$46 {Unknow)",
                  "$45 {Terrain}", "$44 (Map object)", "$43 (Map object)", "$42 (Monsters)", "$41 {Unknow}",
                  "$40 {Spells in Battle}"},
                 -1,
                 true};
    ComboBox3 = {"Type of monster",
                 {"Zealot", "----------", "Snapshooter", "Titan", "Ghost", "Writh", "----------", "Golems", "Devil",
                  "Edinorog(Unicorn)", "Crusaider", "----------", "Green Dragon", "----------", "Custom"},
                 -1,
                 false};
    Edit3 = {"Temp.def", true, false};
    Edit4 = {"", true, false};
    CB2 = {"Generate Shadow ", false};
    CB3 = {"Create Light border (For Check only)", false};
    CB4 = {"Fixed Size:", false};
    Edit1 = {"0", false, false};
    Edit2 = {"0", false, false};
    CheckBox2 = {"Check For SolidColor", false};
    CB5 = {"X:", false};
    Edit5 = {"Auto", false, true};
    CB6 = {"Y:", false};
    Edit6 = {"Auto", false, true};
    // The start-up state: Type item 0 picked, which selects Formats item 2 ($47).
    ComboBox2.itemIndex = kTypeButtons;
    // The item lists must be filled before this call, since SetItemIndex checks the index against
    // them and would store -1 for an empty list.
    ComboBox2Change();
}

ComboSetting& Settings::combo(Combo c) {
    switch (c) {
        case Combo::ComboBox1: return ComboBox1;
        case Combo::ComboBox2: return ComboBox2;
        case Combo::ComboBox3: break;
    }
    return ComboBox3;
}
// The cast is sound because the non-const overload only picks a reference and writes nothing; the
// same holds for check and edit.
const ComboSetting& Settings::combo(Combo c) const { return const_cast<Settings*>(this)->combo(c); }

CheckSetting& Settings::check(Check c) {
    switch (c) {
        case Check::CB2: return CB2;
        case Check::CB3: return CB3;
        case Check::CB4: return CB4;
        case Check::CB5: return CB5;
        case Check::CB6: return CB6;
        case Check::CheckBox2: break;
    }
    return CheckBox2;
}
const CheckSetting& Settings::check(Check c) const { return const_cast<Settings*>(this)->check(c); }

EditSetting& Settings::edit(Edit e) {
    switch (e) {
        case Edit::Edit1: return Edit1;
        case Edit::Edit2: return Edit2;
        case Edit::Edit3: return Edit3;
        case Edit::Edit4: return Edit4;
        case Edit::Edit5: return Edit5;
        case Edit::Edit6: break;
    }
    return Edit6;
}
const EditSetting& Settings::edit(Edit e) const { return const_cast<Settings*>(this)->edit(e); }

// Any index outside the items becomes -1, no pick: Formats has 10 items, so 9 is kept and 10 turns
// into -1.
void Settings::SetItemIndex(Combo c, int index) {
    ComboSetting& box = combo(c);
    box.itemIndex = (index >= 0 && index < static_cast<int>(box.items.size())) ? index : -1;
}

void Settings::UserPick(Combo c, int index) {
    SetItemIndex(c, index);
    switch (c) {
        case Combo::ComboBox1: ComboBox1Change(); break;
        case Combo::ComboBox2: ComboBox2Change(); break;
        case Combo::ComboBox3: break;
    }
}

void Settings::SetChecked(Check c, bool checked) {
    CheckSetting& box = check(c);
    // The offset rules flip their edit instead of setting it, so without this return a second
    // SetChecked(Check::CB5, true) would turn Edit5 back to "Auto".
    if (box.checked == checked) return;
    box.checked = checked;
    switch (c) {
        case Check::CB4: CB4Click(); break;
        case Check::CB5: CB5Click(); break;
        case Check::CB6: CB6Click(); break;
        default: break;
    }
}

void Settings::ComboBox2Change() {
    // Type item -> Formats item; set from code, so the Formats rule does not run.
    static constexpr int kFormatsFor[] = {2, 4, 6, 4};
    // Type item 2 (map object) gives Formats item 6, $43. With no Type picked, Formats keeps its
    // item.
    int item = ComboBox2.itemIndex;
    if (item >= 0 && item < 4) SetItemIndex(Combo::ComboBox1, kFormatsFor[item]);
}

void Settings::ComboBox1Change() {
    if (ComboBox1.itemIndex == kFormatsMonsters) {
        ComboBox3.enabled = true;
        // Each pick of the monsters format starts again at the first monster; the other branch
        // only disables the box and keeps its index.
        SetItemIndex(Combo::ComboBox3, 0);
    } else {
        ComboBox3.enabled = false;
    }
}

// Copies the box's state, so running it twice changes nothing, unlike the offset rules below.
void Settings::CB4Click() {
    Edit1.enabled = CB4.checked;
    Edit2.enabled = CB4.checked;
}

namespace {
// Relies on being called once per real change of the check box. Enabling starts the text at "0";
// disabling replaces whatever was typed with "Auto".
void FlipOffsetEdit(EditSetting& edit) {
    edit.enabled = !edit.enabled;
    edit.readOnly = !edit.readOnly;
    edit.text = edit.enabled ? "0" : "Auto";
}
}  // namespace

void Settings::CB5Click() { FlipOffsetEdit(Edit5); }
void Settings::CB6Click() { FlipOffsetEdit(Edit6); }

// The Formats items run downward from $49, which is 73: item 0 gives 73 and item 7 gives 66, $42.
// The index is not checked, so -1 would give 74.
int DefTypeCode(int formatsItem) { return 73 - formatsItem; }

// The range is tested while the code is still unsigned, so a huge value gives -1 before any
// narrowing. 0x47 is 71 and gives item 2.
int FormatsItemOf(std::uint32_t defTypeCode) {
    return defTypeCode >= 0x40 && defTypeCode <= 0x49 ? 73 - static_cast<int>(defTypeCode) : -1;
}

// The encoding is the number that opens the item's label, so the last item, "0 {Terrain}", gives
// 0.
int FrameEncodingTypeOf(int typeItem) {
    static constexpr int kTypes[] = {1, 2, 3, 0};
    return (typeItem >= 0 && typeItem < 4) ? kTypes[typeItem] : -1;
}

// The inverse of FrameEncodingTypeOf, so the two tables must change together: encoding 3 gives
// item 2, which maps back to 3.
int TypeItemOf(int encodingType) {
    static constexpr int kItems[] = {3, 0, 1, 2};
    return (encodingType >= 0 && encodingType < 4) ? kItems[encodingType] : -1;
}

}  // namespace spriteloom::model
