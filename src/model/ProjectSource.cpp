/*
 * Remembers the project line each setting and list entry came from, and withholds it once the
 * value no longer matches. Begin clears the records; SettingRead and EntryRead then have to be
 * called after the value is in the settings or the list, because they take a snapshot from there.
 * SettingLine and EntryLine compare that snapshot with the present state and answer 0 on a
 * mismatch. Settings are kept as text, entries as hashes.
 */
#include "model/ProjectSource.h"

#include <functional>
#include <string_view>

namespace spriteloom::model {

namespace {

// Joins several lambdas into one object with all their call operators, so std::visit picks the one
// for the type held.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 does not deduce it for aggregates

// Gives every kind of control a text form, so that one string comparison can detect a change.
std::string SettingValue(const Settings& settings, SettingControl control) {
    return std::visit(Overloaded{
                          [&](Combo c) { return std::to_string(settings.combo(c).itemIndex); },
                          [&](Check c) { return std::string(settings.IsChecked(c) ? "TRUE" : "FALSE"); },
                          [&](Edit e) { return settings.edit(e).text; },
                      },
                      control);
}

std::size_t TextHash(const std::string& text) { return std::hash<std::string_view>{}(text); }

}  // namespace

std::string SettingName(SettingControl control) {
    return std::visit(Overloaded{
                          [](Combo c) -> std::string {
                              switch (c) {
                                  case Combo::DefType: return "\"Formats\", the DEF type";
                                  case Combo::Encoding: return "\"Type\", the frame encoding";
                                  // The last control of each kind leaves the switch for the return
                                  // below it, so every path returns a text. A new enumerator
                                  // without a case would get that caption too.
                                  case Combo::MonsterType: break;
                              }
                              return "\"Type of monster\"";
                          },
                          [](Check c) -> std::string {
                              switch (c) {
                                  case Check::Shadow: return "\"Generate Shadow\"";
                                  case Check::LightBorder: return "\"Create Light border (For Check only)\"";
                                  case Check::FixedSize: return "\"Fixed Size:\"";
                                  case Check::FixedOffsetX: return "\"X:\", the absolute X offset's box";
                                  case Check::FixedOffsetY: return "\"Y:\", the absolute Y offset's box";
                                  case Check::PaletteCheck: break;
                              }
                              return "\"Check For SolidColor\"";
                          },
                          [](Edit e) -> std::string {
                              switch (e) {
                                  case Edit::FixedWidth: return "\"Fixed Size:\" X, the fixed width";
                                  case Edit::FixedHeight: return "\"Fixed Size:\" Y, the fixed height";
                                  case Edit::DefFile: return "the DEF file's name";
                                  case Edit::NameMask: return "the frame-name mask";
                                  case Edit::OffsetX: return "\"X:\", the absolute X offset";
                                  case Edit::OffsetY: break;
                              }
                              return "\"Y:\", the absolute Y offset";
                          },
                      },
                      control);
}

void ProjectSource::Begin(std::filesystem::path file) {
    *this = ProjectSource();
    file_ = std::move(file);
}

void ProjectSource::SettingRead(const Settings& settings, SettingControl control, int line) {
    // A setting read twice keeps only its latest line and value.
    std::erase_if(settings_, [&](const SettingRecord& r) { return r.control == control; });
    settings_.push_back({control, line, SettingValue(settings, control)});
}

void ProjectSource::EntryRead(const FrameList& frames, int line) {
    if (frames.empty()) return;
    const std::size_t index = static_cast<std::size_t>(frames.size() - 1);
    entryLines_.resize(index, 0);
    entryHashes_.resize(index, 0);
    entryLines_.push_back(line);
    entryHashes_.push_back(TextHash(frames.entries().back().text));
}

int ProjectSource::SettingLine(const Settings& settings, SettingControl control) const {
    // There is at most one record per control, so the first match decides.
    for (const SettingRecord& r : settings_)
        if (r.control == control) return r.value == SettingValue(settings, control) ? r.line : 0;
    return 0;
}

int ProjectSource::EntryLine(const FrameList& frames, int index) const {
    if (index < 0 || index >= frames.size() || static_cast<std::size_t>(index) >= entryLines_.size()) return 0;
    // Entries above count too, since a change there shifts the rest. If A is removed from A, B, C,
    // index 0 now holds B, its hash differs, and no index has a line. Changes below `index` do not
    // matter.
    for (int i = 0; i <= index; ++i)
        if (TextHash(frames.at(i).text) != entryHashes_[static_cast<std::size_t>(i)]) return 0;
    return entryLines_[static_cast<std::size_t>(index)];
}

}  // namespace spriteloom::model
