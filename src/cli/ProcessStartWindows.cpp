// The Windows build compiles this file instead of ProcessStartPosix.cpp.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "cli/ProcessStart.h"

namespace spriteloom::cli {

namespace {

std::string Utf8(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

UINT consoleOutputCodePage = 0;

void RestoreConsoleCodePage() {
    if (consoleOutputCodePage != 0) ::SetConsoleOutputCP(consoleOutputCodePage);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

}  // namespace

Arguments StartProcess(int argc, char** argv) {
    // Bytes go out as they are: no LF to CR LF, on a file, a pipe or the console.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);

    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (IsConsole(out) || IsConsole(err)) {
        // Paths and messages are UTF-8; the console's own code page is put back on exit.
        consoleOutputCodePage = ::GetConsoleOutputCP();
        if (consoleOutputCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsoleCodePage);
        else consoleOutputCodePage = 0;
    }
    DWORD mode = 0;
    if (IsConsole(err) && ::GetConsoleMode(err, &mode))
        ::SetConsoleMode(err, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);

    std::vector<std::string> args;
    int wideCount = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &wideCount)) {
        for (int i = 0; i < wideCount; ++i) args.push_back(Utf8(wide[i]));
        ::LocalFree(wide);
    } else {
        args.assign(argv, argv + argc);
    }
    return Arguments(std::move(args));
}

std::string CommandWord(const std::string& word) {
    // cmd.exe gives no meaning to $, \ or : ; a word with a space or one of its own characters
    // goes in double quotes, with the backslashes before a quote doubled as CommandLineToArgvW
    // reads them back.
    const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                                "0123456789/._-+,:@$\\=") == std::string::npos;
    if (plain) return word;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

}  // namespace spriteloom::cli
