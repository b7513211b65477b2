#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace spriteloom::model {

struct ComboSetting {
    std::string caption;             // the hint the box shows ("Type", "Formats", ...)
    std::vector<std::string> items;  // item captions
    int itemIndex = -1;              // -1: no item selected
    bool enabled = true;
    bool operator==(const ComboSetting&) const = default;
};

struct CheckSetting {
    std::string caption;
    bool checked = false;
    bool operator==(const CheckSetting&) const = default;
};

struct EditSetting {
    std::string text;
    bool enabled = true;
    bool readOnly = false;
    bool operator==(const EditSetting&) const = default;
};

enum class Combo { DefType, Encoding, MonsterType };
enum class Check { Shadow, LightBorder, FixedSize, FixedOffsetX, FixedOffsetY, PaletteCheck };
enum class Edit { FixedWidth, FixedHeight, DefFile, NameMask, OffsetX, OffsetY };

// The option settings of the main window, each held as the state of its control, with the
// couplings between them. Setting an item index from code never runs a change reaction; setting
// a check state from code runs the box's click reaction when the state changes.
class Settings {
public:
    Settings();

    ComboSetting defType;  // "Formats": the DEF type
    ComboSetting encoding;  // "Type": the frame encoding type
    ComboSetting monsterType;  // "Type of monster": the group-id rules
    EditSetting fixedWidth, fixedHeight, defFile, nameMask, offsetX, offsetY;
    CheckSetting shadow, lightBorder, fixedSize, fixedOffsetX, fixedOffsetY, paletteCheck;
    // Type-1 rows coded with runs of any index where that is shorter (encoders::RunCoding::Any);
    // off, the tool's byte-exact coding. No control of the form: the window's Edit menu.
    bool anyRuns = false;

    ComboSetting& combo(Combo c);
    const ComboSetting& combo(Combo c) const;
    CheckSetting& check(Check c);
    const CheckSetting& check(Check c) const;
    EditSetting& edit(Edit e);
    const EditSetting& edit(Edit e) const;

    // Sets an item index without any change reaction. An index outside the box's items leaves
    // the box with no item selected.
    void SetItemIndex(Combo c, int index);

    // The user's pick of an item: sets it and runs the box's change reaction.
    void UserPick(Combo c, int index);

    // Sets a check state; runs the click reaction when the state changes.
    void SetChecked(Check c, bool checked);
    bool IsChecked(Check c) const { return check(c).checked; }

    // The change and click reactions themselves.
    void EncodingChanged();
    void DefTypeChanged();
    void FixedSizeToggled();
    void FixedOffsetXToggled();
    void FixedOffsetYToggled();

    // "Type of monster" is enabled exactly while the DEF type is "$42 (Monsters)"; its item
    // stays. The user's pick of a Formats item does this too (DefTypeChanged); every load that
    // sets the DEF type from code (a project, the wizard) calls it.
    void MonsterTypeFollowsDefType();

    bool operator==(const Settings&) const = default;
};

// "Formats" item k gives DefTypeCode 73 - k ($49 - k).
int DefTypeCode(int formatsItem);

// The "Formats" item that writes a DEF type (the inverse of DefTypeCode); -1 for a type outside
// $40 to $49, which no item writes.
int FormatsItemOf(std::uint32_t defTypeCode);

// The "Formats" items the rules name: "$42 (Monsters)" enables "Type of monster"; "$47
// (Buildings and buttons)" is the start value.
inline constexpr int kFormatsMonsters = 7;
inline constexpr int kFormatsBuildingsAndButtons = 2;

// "Type" item to FrameEncodingType: items 0, 1, 2, 3 give 1, 2, 3, 0; -1 for no item.
int FrameEncodingTypeOf(int typeItem);

// The "Type" item that selects an encoding type (the inverse of FrameEncodingTypeOf).
int TypeItemOf(int encodingType);

// The "Type of monster" item "Custom", whose group ids come from the GroupIdTable.
inline constexpr int MonsterTypeCustom = 14;

// The "Type" item of encoding type 1, the start value.
inline constexpr int kTypeButtons = 0;

}  // namespace spriteloom::model
