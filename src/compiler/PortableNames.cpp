/*
 * Tests and repairs file names by the rules Windows sets. IsPortableFileName and PortableFileName
 * share ForbiddenCharacter and DeviceNameLength, so a name that passes the test comes through the
 * repair unchanged. PortablePath applies the repair to each part between slashes.
 */
#include "compiler/PortableNames.h"

#include <array>
#include <cctype>

namespace spriteloom::compiler {

namespace {

bool ForbiddenCharacter(unsigned char c) {
    return c < 0x20 || std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

// The length of the device name `name` begins with, when the part before its first dot (spaces
// at its end aside, which Windows drops there too) is one; else 0.
std::size_t DeviceNameLength(std::string_view name) {
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    // Upper case serves the comparison only. The length returned leaves out the spaces before the
    // dot, so "con .bmp" gives 3 and the repair makes "con_ .bmp".
    std::string upper(base);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view device : kPlain)
        if (upper == device) return base.size();
    const bool numbered = upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
                          upper[3] >= '1' && upper[3] <= '9';
    return numbered ? base.size() : 0;
}

}  // namespace

bool IsPortableFileName(std::string_view name) {
    if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
    for (unsigned char c : name)
        if (ForbiddenCharacter(c)) return false;
    return DeviceNameLength(name) == 0;
}

std::string PortableFileName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (ForbiddenCharacter(static_cast<unsigned char>(c))) c = '_';
    // Runs before the device test: "CON." becomes "CON_" here, which is no device name, so no
    // second '_' is added.
    for (std::size_t i = out.size(); i > 0 && (out[i - 1] == '.' || out[i - 1] == ' '); --i) out[i - 1] = '_';
    if (const std::size_t device = DeviceNameLength(out); device > 0) out.insert(device, 1, '_');
    return out.empty() ? "_" : out;
}

// Empty parts and parts made of dots are repaired too: "a//b" gives "a/_/b" and "../x" gives
// "__/x", so neither a leading slash nor ".." survives.
std::string PortablePath(std::string_view relative) {
    std::string out;
    for (std::size_t from = 0;;) {
        const std::size_t slash = relative.find('/', from);
        out += PortableFileName(relative.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) return out;
        out += '/';
        from = slash + 1;
    }
}

}  // namespace spriteloom::compiler
