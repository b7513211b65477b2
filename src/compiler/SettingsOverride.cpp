/*
 * Reads command-line flags into optional settings and lays those that were given over a workspace.
 * SettingsOverrideFromFlags hands values to the Parse functions, which give nothing for text they
 * refuse, and turns that into a ToolError. ApplySettingsOverride later goes through the settings
 * in a fixed order and acts only on those present. Checks that need the frame list, such as
 * whether a border frame exists or the ids match the groups, wait until then.
 */
#include "compiler/SettingsOverride.h"

#include <algorithm>
#include <cctype>

#include "model/StrToInt.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// A whole number of digits only, within `low` to `high`.
std::optional<int> Number(std::string_view text, int low, int high) {
    // Nine digits stay below the largest int, so std::stoi cannot overflow; leading zeros count
    // towards the nine.
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    const int value = std::stoi(std::string(text));
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Keeps empty parts and gives at least one part: "1,,3" gives "1", "" and "3". Number refuses an
// empty part, so a stray comma makes the callers refuse the whole text.
std::vector<std::string_view> Split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(by, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

void SetOffset(model::Settings& settings, model::Check box, model::Edit field, const OffsetSetting& offset) {
    // The box's click reaction puts "0" or "Auto" into the field; the value goes in after it.
    settings.SetChecked(box, offset.absolute);
    if (offset.absolute) settings.edit(field).text = std::to_string(offset.value);
}

// A separator closes a group, and frames after the last separator form one more: A, separator, B
// counts 1 + 1 = 2, and with a closing separator after B it is 2 + 0 = 2.
int GroupCount(const model::FrameList& frames) {
    return frames.SeparatorCount() + (frames.empty() || frames.EndsWithSeparator() ? 0 : 1);
}

}  // namespace

bool FrameSelection::Contains(int frame) const {
    if (all) return true;
    return std::any_of(ranges.begin(), ranges.end(),
                       [frame](const auto& r) { return frame >= r.first && frame <= r.second; });
}

// Gives 0 when there are no ranges, as with "all" and "none", so these pass the check against the
// frame count for any input.
int FrameSelection::Last() const {
    int last = 0;
    for (const auto& r : ranges) last = std::max(last, r.second);
    return last;
}

// Asks whether a setting is present, not what it holds: --no-shadow stores false and still counts
// as an override.
bool SettingsOverride::empty() const {
    return !defType && !encoding && !shadow && !border && !fixedSize && !offsetX && !offsetY && !mask &&
           !monsterType && !groupIds && !paletteCheck && !anyRuns;
}

// Takes "$42", "0x42" or "42", all read as hex 0x42. Exactly two hex digits must remain after the
// prefix, so std::stoul cannot fail; codes outside 0x40 to 0x49 are refused.
std::optional<std::uint32_t> ParseDefType(std::string_view text) {
    if (text.starts_with("$")) text.remove_prefix(1);
    else if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    if (text.size() != 2 || !std::isxdigit(static_cast<unsigned char>(text[0])) ||
        !std::isxdigit(static_cast<unsigned char>(text[1])))
        return std::nullopt;
    const auto code = static_cast<std::uint32_t>(std::stoul(std::string(text), nullptr, 16));
    if (code < 0x40 || code > 0x49) return std::nullopt;
    return code;
}

std::optional<FrameSelection> ParseFrameSelection(std::string_view text) {
    FrameSelection selection;
    const std::string word = Lower(text);
    if (word == "all") {
        selection.all = true;
        return selection;
    }
    if (word == "none") return selection;
    constexpr int kMost = 1'000'000'000;
    for (std::string_view part : Split(text, ',')) {
        // In "3-5,8" the first part gives 3 to 5; the second has no dash, so substr takes it whole
        // and it becomes 8 to 8. "5-3", "3-" and "-3" are refused.
        const std::size_t dash = part.find('-');
        const auto first = Number(part.substr(0, dash), 1, kMost);
        const auto last = dash == std::string_view::npos ? first : Number(part.substr(dash + 1), 1, kMost);
        if (!first || !last || *last < *first) return std::nullopt;
        selection.ranges.emplace_back(*first, *last);
    }
    return selection;
}

std::optional<FixedSizeSetting> ParseFixedSize(std::string_view text) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = Number(text.substr(0, x), 1, 999'999'999);
    const auto height = Number(text.substr(x + 1), 1, 999'999'999);
    if (!width || !height) return std::nullopt;
    return FixedSizeSetting{true, *width, *height};
}

std::optional<OffsetSetting> ParseOffset(std::string_view text) {
    if (Lower(text) == "auto") return OffsetSetting{};
    std::int32_t value = 0;
    if (!model::TryStrToInt(std::string(text), value)) return std::nullopt;
    return OffsetSetting{true, value};
}

std::optional<int> ParseMonsterType(std::string_view text) {
    if (Lower(text) == "custom") return model::MonsterTypeCustom;
    return Number(text, 0, model::MonsterTypeCustom);
}

std::optional<std::vector<std::uint8_t>> ParseGroupIds(std::string_view text) {
    std::vector<std::uint8_t> ids;
    for (std::string_view part : Split(text, ',')) {
        const auto id = Number(part, 0, 255);
        if (!id) return std::nullopt;
        ids.push_back(static_cast<std::uint8_t>(*id));
    }
    // ApplySettingsOverride copies the ids into the workspace's table with no length check against
    // it, so this limit has to hold beforehand.
    if (ids.size() > static_cast<std::size_t>(model::GroupIdTableSize)) return std::nullopt;
    return ids;
}

// `input` only names the file in a ToolError. Changes go in one by one, so those made before a
// failed check remain in the workspace.
void ApplySettingsOverride(model::Workspace& workspace, const SettingsOverride& override, const std::string& input) {
    model::Settings& settings = workspace.settings;
    model::FrameList& frames = workspace.frames;
    if (override.defType) settings.SetItemIndex(model::Combo::DefType, model::FormatsItemOf(*override.defType));
    if (override.encoding) settings.SetItemIndex(model::Combo::Encoding, model::TypeItemOf(*override.encoding));
    if (override.shadow) settings.SetChecked(model::Check::Shadow, *override.shadow);
    if (override.border) {
        const FrameSelection& border = *override.border;
        int frameCount = 0;
        for (const model::FrameEntry& entry : frames.entries()) frameCount += entry.IsSeparator() ? 0 : 1;
        if (border.Last() > frameCount)
            throw ToolError("--border names frame " + std::to_string(border.Last()) + ", and the input has " +
                                std::to_string(frameCount) + (frameCount == 1 ? " frame" : " frames"),
                            input);
        int frame = 0;
        // Marks go by list index from 0, the selection by frame number from 1 with separators left
        // out: in separator, A, B, frame 2 is at index 2, but in A, B it is at index 1. Each
        // frame's mark is set anew, so earlier marks do not linger.
        for (int i = 0; i < frames.size(); ++i) {
            if (frames.at(i).IsSeparator()) continue;
            frames.SetMark(i, border.Contains(++frame));
        }
        settings.SetChecked(model::Check::LightBorder, border.all || !border.ranges.empty());
    }
    if (override.fixedSize) {
        settings.SetChecked(model::Check::FixedSize, override.fixedSize->on);
        if (override.fixedSize->on) {
            settings.fixedWidth.text = std::to_string(override.fixedSize->width);
            settings.fixedHeight.text = std::to_string(override.fixedSize->height);
        }
    }
    if (override.offsetX) SetOffset(settings, model::Check::FixedOffsetX, model::Edit::OffsetX, *override.offsetX);
    if (override.offsetY) SetOffset(settings, model::Check::FixedOffsetY, model::Edit::OffsetY, *override.offsetY);
    if (override.mask) settings.nameMask.text = *override.mask;
    // Ids given without a monster type select the custom one; a type given as well is kept. This
    // comes before the ids, as their check reads the type now selected.
    if (override.monsterType) settings.SetItemIndex(model::Combo::MonsterType, *override.monsterType);
    else if (override.groupIds) settings.SetItemIndex(model::Combo::MonsterType, model::MonsterTypeCustom);
    if (override.groupIds) {
        const std::vector<std::uint8_t>& ids = *override.groupIds;
        const int groups = GroupCount(frames);
        // Only the custom type demands one id per group: 3 ids for 2 groups raise the error. With
        // another type the ids are still copied, and table entries past the last id keep their
        // values.
        if (settings.monsterType.itemIndex == model::MonsterTypeCustom && static_cast<int>(ids.size()) != groups)
            throw ToolError("--group-ids gives " + std::to_string(ids.size()) + (ids.size() == 1 ? " id" : " ids") +
                                ", and the input has " + std::to_string(groups) +
                                (groups == 1 ? " group" : " groups"),
                            input);
        std::copy(ids.begin(), ids.end(), workspace.groupIds.begin());
    }
    if (override.paletteCheck) settings.SetChecked(model::Check::PaletteCheck, *override.paletteCheck);
    if (override.anyRuns) settings.anyRuns = *override.anyRuns;
}

std::optional<bool> ParseRuns(std::string_view text) {
    if (text == "any") return true;
    if (text == "tool") return false;
    return std::nullopt;
}

// A flag given twice keeps its last value: "--shadow --no-shadow" ends with false.
SettingsOverride SettingsOverrideFromFlags(const std::vector<std::string>& words) {
    SettingsOverride out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& flag = words[i];
        // The flags without a value.
        if (flag == "--shadow" || flag == "--no-shadow") {
            out.shadow = flag == "--shadow";
            continue;
        }
        if (flag == "--palette-check" || flag == "--no-palette-check") {
            out.paletteCheck = flag == "--palette-check";
            continue;
        }
        if (flag == "--no-fixed-size") {
            out.fixedSize = FixedSizeSetting{};
            continue;
        }
        if (i + 1 >= words.size()) throw ToolError("The flag " + flag + " takes a value", "");
        // The next word is taken as the value whatever it looks like: "--mask --shadow" makes
        // "--shadow" the mask.
        const std::string& value = words[++i];
        auto need = [&](auto parsed) {
            if (!parsed) throw ToolError("The flag " + flag + " does not take " + value, "");
            return *parsed;
        };
        if (flag == "--def-type") {
            out.defType = need(ParseDefType(value));
        } else if (flag == "--encoding") {
            // An empty optional is passed to need just to raise its error. A single digit from 0
            // to 3 passes, and '2' - '0' gives 2.
            if (value.size() != 1 || value[0] < '0' || value[0] > '3') need(std::optional<int>());
            out.encoding = value[0] - '0';
        } else if (flag == "--border") {
            out.border = need(ParseFrameSelection(value));
        } else if (flag == "--fixed-size") {
            out.fixedSize = need(ParseFixedSize(value));
        } else if (flag == "--offset-x") {
            out.offsetX = need(ParseOffset(value));
        } else if (flag == "--offset-y") {
            out.offsetY = need(ParseOffset(value));
        } else if (flag == "--mask") {
            out.mask = value;
        } else if (flag == "--monster-type") {
            out.monsterType = need(ParseMonsterType(value));
        } else if (flag == "--group-ids") {
            out.groupIds = need(ParseGroupIds(value));
        } else if (flag == "--runs") {
            out.anyRuns = need(ParseRuns(value));
        } else {
            throw ToolError("No settings flag: " + flag, "");
        }
    }
    return out;
}

}  // namespace spriteloom::compiler
