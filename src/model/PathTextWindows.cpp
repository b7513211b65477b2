// The Windows build compiles this file instead of PathTextPosix.cpp.
#include <windows.h>

#include "model/PathText.h"

namespace spriteloom {

namespace {

// The text as UTF-16 in `codePage`; false when it is not valid text of that code page.
bool Widened(const std::string& text, UINT codePage, DWORD flags, std::wstring& wide) {
    if (text.empty()) {
        wide.clear();
        return true;
    }
    const int size = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (n <= 0) return false;
    wide.resize(static_cast<std::size_t>(n));
    return ::MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), n) == n;
}

}  // namespace

std::filesystem::path PathFromText(const std::string& text) {
    std::wstring wide;
    if (Widened(text, CP_UTF8, MB_ERR_INVALID_CHARS, wide)) return std::filesystem::path(wide);
    // Not UTF-8: the bytes of a Windows program, in the ANSI code page (which maps every byte).
    Widened(text, CP_ACP, 0, wide);
    return std::filesystem::path(wide);
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace spriteloom
