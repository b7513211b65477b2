// The Windows build compiles this file instead of RemovedOnSignalPosix.cpp. Windows has no
// signals: Ctrl-C and Ctrl-Break in the console, the console window closed, and the user
// logging off or the system shutting down come to a console control handler, which the system
// runs on a thread of its own. It removes the registered paths and ends the process with the
// status of a process stopped by Ctrl-C.
#include <windows.h>

#include <system_error>

#include "model/RemovedOnSignalSystem.h"

namespace spriteloom::removed_on_signal {

namespace {

BOOL WINAPI RemoveAndEnd(DWORD /*event*/) {
    RemoveEveryHeldPath();
    ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    return TRUE;
}

}  // namespace

void StartWaiting() { ::SetConsoleCtrlHandler(RemoveAndEnd, TRUE); }

void RemoveNow(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

}  // namespace spriteloom::removed_on_signal
