#include "imaging/FrameReference.h"

#include <string>
#include <system_error>

#include "model/PathText.h"

namespace spriteloom::imaging {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool IsContainerName(const std::filesystem::path& path) {
    const std::string name = Lower(path.filename().string());
    return EndsWith(name, ".aseprite") || EndsWith(name, ".ase") || EndsWith(name, ".json");
}

}  // namespace

bool HasAsepriteEnding(const std::filesystem::path& path) {
    const std::string name = Lower(path.filename().string());
    return EndsWith(name, ".aseprite") || EndsWith(name, ".ase");
}

namespace {

// The digits of a frame's number in its name: at least two.
std::string NumberText(std::uint32_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return digits;
}

// The part of the file's stem a frame's name starts with: short enough that the stem, "_" and
// the number make 8 characters at most (the frame name rule keeps the first 8), at least one
// character, never cut inside a UTF-8 sequence.
std::string StemPart(const std::string& stem, std::size_t digits) {
    std::size_t keep = digits < 7 ? 7 - digits : 1;
    if (keep >= stem.size()) return stem;
    while (keep > 1 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
    return stem.substr(0, keep);
}

}  // namespace

std::optional<FrameReference> FrameReferenceByName(const std::filesystem::path& path) {
    const std::filesystem::path container = path.parent_path();
    if (container.empty() || !IsContainerName(container)) return std::nullopt;
    const std::string name = path.filename().string();
    if (name.size() < 4 + 3 || Lower(name.substr(name.size() - 4)) != ".png") return std::nullopt;
    const std::string base = name.substr(0, name.size() - 4);
    const std::size_t underscore = base.rfind('_');
    if (underscore == std::string::npos || underscore + 1 >= base.size() || base.size() - underscore - 1 > 10)
        return std::nullopt;
    std::uint64_t number = 0;
    for (char c : base.substr(underscore + 1)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (number == 0 || number > UINT32_MAX) return std::nullopt;
    // Only the name this number is written as: one frame has one path.
    if (name != FrameReferencePath(container, static_cast<std::uint32_t>(number)).filename().string())
        return std::nullopt;
    return FrameReference{container, static_cast<std::uint32_t>(number)};
}

std::optional<FrameReference> ParseFrameReference(const std::filesystem::path& path) {
    std::optional<FrameReference> reference = FrameReferenceByName(path);
    std::error_code ec;
    if (!reference || !std::filesystem::is_regular_file(reference->container, ec)) return std::nullopt;
    return reference;
}

std::filesystem::path FrameReferencePath(const std::filesystem::path& container, std::uint32_t number) {
    const std::string digits = NumberText(number);
    return container / PathFromText(StemPart(container.stem().string(), digits.size()) + "_" + digits + ".png");
}

}  // namespace spriteloom::imaging
