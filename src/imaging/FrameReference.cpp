#include "imaging/FrameReference.h"

#include <string>
#include <system_error>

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

std::optional<FrameReference> ParseFrameReference(const std::filesystem::path& path) {
    const std::filesystem::path container = path.parent_path();
    if (container.empty() || !IsContainerName(container)) return std::nullopt;
    const std::string stem = container.stem().string();
    const std::string name = path.filename().string();
    if (name.size() < stem.size() + 2 + 4 || name.compare(0, stem.size(), stem) != 0 ||
        Lower(name.substr(name.size() - 4)) != ".png")
        return std::nullopt;
    const std::string digits = name.substr(stem.size(), name.size() - stem.size() - 4);
    std::uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        if (number > UINT32_MAX) return std::nullopt;
    }
    if (number == 0) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(container, ec)) return std::nullopt;
    return FrameReference{container, static_cast<std::uint32_t>(number)};
}

std::filesystem::path FrameReferencePath(const std::filesystem::path& container, std::uint32_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return container / (container.stem().string() + digits + ".png");
}

std::filesystem::path StoredFrameFile(const std::filesystem::path& path) {
    const std::optional<FrameReference> reference = ParseFrameReference(path);
    return reference ? reference->container : path;
}

}  // namespace spriteloom::imaging
