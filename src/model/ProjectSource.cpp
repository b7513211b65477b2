/*
 * Tells from which line of a project file a setting or list entry came, as long as its present
 * value still matches the one read. Begin drops all records, SettingRead and EntryRead add them
 * during loading, and SettingLine and EntryLine compare them with the state passed in, answering 0
 * on a mismatch. Setting values are kept as text, entry texts as hashes in two vectors that run
 * parallel to the frame list. SettingName stands apart and only words a setting for messages.
 */
#include "model/ProjectSource.h"

#include <functional>
#include <string_view>

namespace spriteloom::model {

namespace {

// Joins several lambdas into one callable, so that std::visit picks the one whose parameter type
// matches the alternative held.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 does not deduce it for aggregates

// SettingRead and SettingLine both compare through this text form, so it must stay the same for
// both. A combo box gives its index in decimal, "-1" included.
std::string SettingValue(const Settings& settings, SettingControl control) {
    return std::visit(Overloaded{
                          [&](Combo c) { return std::to_string(settings.combo(c).itemIndex); },
                          [&](Check c) { return std::string(settings.IsChecked(c) ? "TRUE" : "FALSE"); },
                          [&](Edit e) { return settings.edit(e).text; },
                      },
                      control);
}

// These hashes are compared only within one run; std::hash promises nothing across runs, so they
// must not be saved.
std::size_t TextHash(const std::string& text) { return std::hash<std::string_view>{}(text); }

}  // namespace

std::string SettingName(SettingControl control) {
    return std::visit(Overloaded{
                          [](Combo c) -> std::string {
                              switch (c) {
                                  case Combo::ComboBox1: return "\"Formats\", the DEF type";
                                  case Combo::ComboBox2: return "\"Type\", the frame encoding";
                                  // The last enumerator breaks out to the return below, which
                                  // leaves no path without a value.
                                  case Combo::ComboBox3: break;
                              }
                              return "\"Type of monster\"";
                          },
                          [](Check c) -> std::string {
                              switch (c) {
                                  case Check::CB2: return "\"Generate Shadow\"";
                                  case Check::CB3: return "\"Create Light border (For Check only)\"";
                                  case Check::CB4: return "\"Fixed Size:\"";
                                  case Check::CB5: return "\"X:\", the absolute X offset's box";
                                  case Check::CB6: return "\"Y:\", the absolute Y offset's box";
                                  case Check::CheckBox2: break;
                              }
                              return "\"Check For SolidColor\"";
                          },
                          [](Edit e) -> std::string {
                              switch (e) {
                                  case Edit::Edit1: return "\"Fixed Size:\" X, the fixed width";
                                  case Edit::Edit2: return "\"Fixed Size:\" Y, the fixed height";
                                  case Edit::Edit3: return "the DEF file's name";
                                  case Edit::Edit4: return "the frame-name mask";
                                  case Edit::Edit5: return "\"X:\", the absolute X offset";
                                  case Edit::Edit6: break;
                              }
                              return "\"Y:\", the absolute Y offset";
                          },
                      },
                      control);
}

// `file` is taken by value, so it survives the reset even when the caller passes this object's own
// file().
void ProjectSource::Begin(std::filesystem::path file) {
    *this = ProjectSource();
    file_ = std::move(file);
}

void ProjectSource::SettingRead(const Settings& settings, SettingControl control, int line) {
    // A setting read twice keeps only its latest line, which lets SettingLine stop at the first
    // match.
    std::erase_if(settings_, [&](const SettingRecord& r) { return r.control == control; });
    settings_.push_back({control, line, SettingValue(settings, control)});
}

// Must run right after the entry was appended, because it records whichever entry is last.
void ProjectSource::EntryRead(const FrameList& frames, int line) {
    if (frames.empty()) return;
    const std::size_t index = static_cast<std::size_t>(frames.size() - 1);
    // Keeps both vectors aligned with the list: with 2 records and a list of 5, slots 2 and 3 are
    // filled with 0 and the new record lands in slot 4. Records at or past `index` are cut off.
    entryLines_.resize(index, 0);
    entryHashes_.resize(index, 0);
    entryLines_.push_back(line);
    entryHashes_.push_back(TextHash(frames.entries().back().text));
}

int ProjectSource::SettingLine(const Settings& settings, SettingControl control) const {
    // Values are compared, not edits counted: a setting changed and then put back has its line
    // again.
    for (const SettingRecord& r : settings_)
        if (r.control == control) return r.value == SettingValue(settings, control) ? r.line : 0;
    return 0;
}

int ProjectSource::EntryLine(const FrameList& frames, int index) const {
    if (index < 0 || index >= frames.size() || static_cast<std::size_t>(index) >= entryLines_.size()) return 0;
    for (int i = 0; i <= index; ++i)
        if (TextHash(frames.at(i).text) != entryHashes_[static_cast<std::size_t>(i)]) return 0;
    return entryLines_[static_cast<std::size_t>(index)];
}

}  // namespace spriteloom::model
