// The Windows build compiles this file instead of RunProgramPosix.cpp.
#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "model/PathText.h"
#include "support/RunProgram.h"

namespace spriteloom::testing {

namespace {

// Goes through PathFromText so that arguments are converted just as the tool's paths are.
std::wstring Wide(const std::string& text) { return PathFromText(text).native(); }

// One argument as the C run-time splits a command line again: in double quotes, with the
// backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& arg) {
    std::wstring q = L"\"";
    // Counts the backslashes not yet written, because how many are needed depends on the character
    // that follows them.
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Each pending backslash is doubled and one more escapes the quote, so a\"b becomes
        // a\\\"b. Before other characters backslashes are literal and stay as they are.
        if (c == L'"') q.append(backslashes * 2 + 1, L'\\');
        else q.append(backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    q.append(backslashes * 2, L'\\');
    return q + L"\"";
}

// A temporary file that the child writes into and that goes when its handle is closed.
HANDLE CaptureFile() {
    static std::atomic<unsigned> counter{0};
    wchar_t folder[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, folder);
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // files of one process apart.
    const std::wstring name = std::wstring(folder) + L"spriteloom-run-" + std::to_wstring(::GetCurrentProcessId()) +
                              L"-" + std::to_wstring(counter++) + L".txt";
    // The handle must be inheritable, or the child could not write to it.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("no temporary file for a program's output");
    return h;
}

std::string ReadAll(HANDLE h) {
    std::string text;
    ::SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    char buffer[4096];
    // At the end of the file ReadFile succeeds with 0 bytes, so both the result and the count end
    // the loop.
    DWORD n = 0;
    while (::ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
    return text;
}

}  // namespace

ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd) {
    // The program's own name comes first, because the child takes the first word of the command
    // line as argv[0].
    std::wstring commandLine = Quoted(program.native());
    for (const std::string& a : args) commandLine += L" " + Quoted(Wide(a));

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                              nullptr);
    HANDLE out = CaptureFile();
    HANDLE err = CaptureFile();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles set below are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. Handle
    // inheritance is switched on for the three standard handles, and a null folder means the
    // current one.
    const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW, nullptr, cwd.empty() ? nullptr : cwd.c_str(), &startup,
                                          &process);
    ::CloseHandle(in);
    ProgramRun run;
    if (started) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(process.hProcess, &code);
        // The code is unsigned in Windows, so a crash code such as 0xC0000005 comes out negative.
        run.exitCode = static_cast<int>(code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    // Read only after the wait, when the output is complete; ReadAll goes back to the start first,
    // since the child moved the shared file pointer.
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    ::CloseHandle(out);
    ::CloseHandle(err);
    // Thrown last, so a failed start still closes the files, which also deletes them.
    if (!started) throw std::runtime_error("the program could not be started");
    return run;
}

}  // namespace spriteloom::testing
