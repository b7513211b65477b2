#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "imaging/BmpFile.h"
#include "imaging/FrameFile.h"
#include "model/FileIo.h"
#include "model/StrToInt.h"
#include "model/ToolError.h"
#include "model/UserText.h"
#include "projects/DefList.h"
#include "model/FileNamePart.h"

namespace spriteloom::projects {

namespace {

const std::string kLoadError = "Error read from H3l file";

// The file's bytes as text lines. A line ends at LF, with a CR before it dropped; the end of
// the file ends the last line. Reading past the end gives empty lines, as a text file does.
class LineReader {
public:
    void Reset(std::string bytes) {
        bytes_ = std::move(bytes);
        pos_ = 0;
        lineNumber_ = 0;
    }

    bool AtEnd() const { return pos_ >= bytes_.size(); }
    int lineNumber() const { return lineNumber_; }

    std::string Next() {
        ++lineNumber_;
        if (AtEnd()) return {};
        std::size_t end = bytes_.find('\n', pos_);
        std::size_t next = end == std::string::npos ? bytes_.size() : end + 1;
        if (end == std::string::npos) end = bytes_.size();
        if (end > pos_ && bytes_[end - 1] == '\r') --end;
        std::string line = bytes_.substr(pos_, end - pos_);
        pos_ = next;
        return line;
    }

private:
    std::string bytes_;
    std::size_t pos_ = 0;
    int lineNumber_ = 0;
};

// A failure inside the load: the tool's text of what went wrong.
struct LoadFailure {
    std::string text;
};

// The header's lines in order, each with the setting it holds.
void ReadHeader(LineReader& lines, model::Workspace& workspace) {
    using model::Check;
    using model::Combo;
    using model::Edit;
    model::Settings& s = workspace.settings;
    auto read = [&](model::SettingControl control) {
        workspace.source.SettingRead(s, control, lines.lineNumber());
    };
    auto index = [&](Combo box) {
        if (lines.AtEnd()) throw LoadFailure{"the file ends within its 15 header lines"};
        const std::string line = lines.Next();
        std::int32_t value = 0;
        if (!model::TryStrToInt(line, value))
            throw LoadFailure{model::NotAnIntegerText(line) + " (" + model::SettingName(box) + ")"};
        s.SetItemIndex(box, value);
        read(box);
    };
    auto flag = [&](Check box) {
        s.SetChecked(box, lines.Next() == "TRUE");
        read(box);
    };
    auto text = [&](Edit field) {
        s.edit(field).text = lines.Next();
        read(field);
    };

    index(Combo::Encoding);
    index(Combo::DefType);
    // The DEF name; a load always starts over with "Temp.def". Settings an older reader passes
    // over follow it.
    s.anyRuns = lines.Next().ends_with(kAnyRunsMark);
    flag(Check::Shadow);
    flag(Check::LightBorder);
    flag(Check::FixedSize);
    text(Edit::FixedWidth);
    text(Edit::FixedHeight);
    text(Edit::NameMask);
    index(Combo::MonsterType);
    flag(Check::PaletteCheck);
    flag(Check::FixedOffsetX);
    flag(Check::FixedOffsetY);
    text(Edit::OffsetX);
    text(Edit::OffsetY);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A line that stands for a separator alone: blanks, at most three digits (the id) and "+".
// Returns false for any other line; `idText` is empty for a separator without an id.
bool ParseSeparatorLine(const std::string& line, std::string& idText) {
    if (line.empty() || line.back() != '+') return false;
    std::size_t i = 0;
    while (i + 1 < line.size() && line[i] == ' ') ++i;
    std::size_t digits = line.size() - 1 - i;
    if (digits > 3) return false;
    for (std::size_t j = i; j + 1 < line.size(); ++j)
        if (!IsDigit(line[j])) return false;
    idText = line.substr(i, digits);
    return true;
}

struct GroupLine {
    std::string path;
    bool hasId = false;
    bool takesEntry = true;  // whether the line uses up a table entry
    std::string idText;
};

// A line ending in "+": the frame that closes a group, with or without the group's id.
GroupLine ParseGroupLine(const std::string& line) {
    const std::size_t n = line.size();
    // Whether the character `back` places before the last one is a lowercase "p", the last
    // letter of "bmp".
    // A PNG frame's line ends its path in "png" where a BMP's has its "p".
    auto pAt = [&](std::size_t back) {
        return n > back && (line[n - 1 - back] == 'p' || (n > back + 2 && line.compare(n - 3 - back, 3, "png") == 0));
    };
    if (pAt(1)) return {line.substr(0, n - 1), false, false, {}};
    if (pAt(3)) return {line.substr(0, n - 3), true, true, line.substr(n - 3, 2)};
    if (pAt(4)) return {line.substr(0, n - 4), true, true, line.substr(n - 4, 3)};
    if (pAt(5)) return {line.substr(0, n - 5), true, true, line.substr(n - 4, 3)};
    // "<path>  <id>+" with a wider id part, as written for ids of three digits: blanks, then
    // one to three digits.
    std::size_t i = n - 1;
    std::size_t digits = 0;
    while (i > 0 && IsDigit(line[i - 1]) && digits < 4) {
        --i;
        ++digits;
    }
    std::size_t blanksEnd = i;
    while (i > 0 && line[i - 1] == ' ') --i;
    if (digits >= 1 && digits <= 3 && i < blanksEnd && i > 0 && (line[i - 1] == 'p' || (i >= 3 && line.compare(i - 3, 3, "png") == 0)))
        return {line.substr(0, i), true, true, line.substr(i, n - 1 - i)};
    return {line, false, true, {}};
}

std::uint8_t ReadGroupId(const std::string& idText) {
    std::size_t start = idText.find_first_not_of(' ');
    std::string digits = start == std::string::npos ? std::string() : idText.substr(start);
    std::int32_t value = 0;
    if (!model::TryStrToInt(digits, value)) throw LoadFailure{model::NotAnIntegerText(idText)};
    return static_cast<std::uint8_t>(value & 0xFF);
}

// A saved project ends every frame path in "bmp" (or "png" for a PNG frame), whatever the case
// of the file's own extension, which names another file on a case-sensitive file system. When
// the path as read names no file but exactly one file in its folder differs from it only in the
// case of those three letters, the path takes that file's ending. Each folder is listed once per
// load, when the first of its frames is missing, so that a project of thousands of frames named
// ".BMP" loads in time linear in its length.
class EndingFinder {
public:
    explicit EndingFinder(const model::Workspace& workspace) : workspace_(workspace) {}

    std::string WithExistingEnding(const std::string& path) {
        if (path.size() <= kEnding || !IsFrameEnding(path.substr(path.size() - kEnding))) return path;
        std::error_code ec;
        const std::filesystem::path resolved = workspace_.Resolve(path);
        if (std::filesystem::exists(resolved, ec) || ec) return path;
        const std::string name = resolved.filename().string();
        if (name.size() <= kEnding) return path;
        const Folder& folder = Listed(resolved.parent_path());
        const auto found = folder.find(name);
        if (found == folder.end() || found->second.size() != 1) return path;
        return path.substr(0, path.size() - kEnding) + found->second.front();
    }

private:
    static constexpr std::size_t kEnding = 3;

    static bool IsFrameEnding(const std::string& ending) { return ending == "bmp" || ending == "png"; }

    // A folder's regular files whose names end in "bmp" or "png" in any case: by the name with
    // that ending in lower case, the endings as they stand on disk.
    using Folder = std::unordered_map<std::string, std::vector<std::string>>;

    const Folder& Listed(const std::filesystem::path& dir) {
        auto [at, inserted] = folders_.try_emplace(dir.string());
        if (!inserted) return at->second;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (name.size() <= kEnding) continue;
            std::string ending = name.substr(name.size() - kEnding);
            std::string lower = ending;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
            std::error_code typeError;
            if (!IsFrameEnding(lower) || !it->is_regular_file(typeError)) continue;
            name.replace(name.size() - kEnding, kEnding, lower);
            at->second[name].push_back(std::move(ending));
        }
        return at->second;
    }

    const model::Workspace& workspace_;
    std::unordered_map<std::string, Folder> folders_;
};

void ReadFrameLines(LineReader& lines, model::Workspace& workspace, const std::string& bmpFolder) {
    int group = 0;
    auto storeId = [&](const std::string& idText) {
        std::uint8_t id = ReadGroupId(idText);
        // Ids of groups past the table's end are read and dropped.
        if (group < model::GroupIdTableSize) workspace.groupIds[static_cast<std::size_t>(group)] = id;
    };
    EndingFinder endings(workspace);
    auto append = [&](const std::string& text) {
        workspace.frames.Append(text);
        workspace.source.EntryRead(workspace.frames, lines.lineNumber());
    };
    do {
        if (lines.AtEnd()) throw LoadFailure{"the file holds no frame line"};
        std::string line = lines.Next();

        std::string separatorId;
        if (ParseSeparatorLine(line, separatorId)) {
            if (!separatorId.empty()) {
                storeId(separatorId);
                ++group;
            }
            append(model::GroupSeparator);
            continue;
        }

        if (!bmpFolder.empty()) line = bmpFolder + model::FileNamePart(line);
        if (line.empty()) throw LoadFailure{"the line is empty"};
        if (line.back() != '+') {
            append(endings.WithExistingEnding(line));
            continue;
        }
        GroupLine closing = ParseGroupLine(line);
        if (closing.hasId) storeId(closing.idText);
        if (closing.takesEntry) ++group;
        append(endings.WithExistingEnding(closing.path));
        append(model::GroupSeparator);
    } while (!lines.AtEnd());
}

// What a name that is no regular file stands for, for the message; empty for a regular file
// or a name that names nothing (the read then says why it fails).
std::string NotARegularFile(const std::filesystem::path& file) {
    std::error_code ec;
    switch (std::filesystem::status(file, ec).type()) {
        case std::filesystem::file_type::fifo: return "a pipe";
        case std::filesystem::file_type::character:
        case std::filesystem::file_type::block: return "a device";
        case std::filesystem::file_type::socket: return "a socket";
        case std::filesystem::file_type::directory: return "a folder";
        default: return {};
    }
}

std::string TooLarge() {
    return "the file is larger than " + std::to_string(kMaxDefListBytes >> 20) + " MiB, more than a project may be";
}

// The project's bytes, refused whole (before any is used) when they are more than a project may
// hold: a pipe or device, which could be endless, more than kMaxDefListBytes or more than
// kMaxDefListLines lines.
std::string ReadProjectBytes(const std::filesystem::path& file) {
    const std::string kind = NotARegularFile(file);
    if (!kind.empty()) {
        throw LoadFailure{IoErrorText(5) + " (" + kind + "; a project is read from a regular file only)"};
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxDefListBytes) throw LoadFailure{TooLarge()};
    std::vector<std::uint8_t> bytes;
    try {
        // One byte more than a project may hold tells a file that grew while it was read.
        bytes = ReadFilePrefix(file, kMaxDefListBytes + 1);
    } catch (const ToolError& e) {
        throw LoadFailure{e.text()};
    }
    if (bytes.size() > kMaxDefListBytes) throw LoadFailure{TooLarge()};
    const std::size_t lineCount = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) +
                                  (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
    if (lineCount > kMaxDefListLines) {
        throw LoadFailure{"the file has more than " + std::to_string(kMaxDefListLines) +
                          " lines, more than a project may have"};
    }
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

DefListLoadResult LoadDefList(model::Workspace& workspace, Prompter& prompter,
                              const std::optional<DefListChoice>& choice,
                              const std::function<std::string()>& chooseBmpFolder) {
    DefListLoadResult result;
    if (choice) {
        result.chosen = true;
        std::filesystem::path file = workspace.Resolve(choice->file);
        workspace.workingFolder = file.parent_path();
        LineReader lines;
        try {
            lines.Reset(ReadProjectBytes(file));
            workspace.source.Begin(file);
            if (choice->variant == DefListVariant::Current) ReadHeader(lines, workspace);
            std::string bmpFolder = chooseBmpFolder ? chooseBmpFolder() : std::string();
            workspace.frames.Clear();
            ReadFrameLines(lines, workspace, bmpFolder);
            result.complete = true;
        } catch (const LoadFailure& failure) {
            result.failure = failure.text;
            result.failedLine = lines.lineNumber();
            prompter.message(kLoadError, "Error", file.string());
        }
    }

    workspace.settings.edit(model::Edit::DefFile).text = "Temp.def";
    workspace.settings.MonsterTypeFollowsDefType();
    for (const auto& entry : workspace.frames.entries()) {
        if (entry.IsSeparator()) continue;
        imaging::FrameSize size = imaging::ReadFrameSize(workspace.Resolve(entry.text));
        workspace.settings.edit(model::Edit::FixedWidth).text = std::to_string(size.width);
        workspace.settings.edit(model::Edit::FixedHeight).text = std::to_string(size.height);
        break;
    }
    workspace.SeparatorRefresh();
    return result;
}

std::string DefListLoadFailureText(const DefListLoadResult& result) {
    if (result.failure.empty()) return {};
    return (result.failedLine > 0 ? "line " + std::to_string(result.failedLine) + ": " : std::string()) + result.failure;
}

}  // namespace spriteloom::projects
