// The Windows build compiles this file instead of ParentConsolePosix.cpp.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "app/ParentConsole.h"

namespace spriteloom::app {

namespace {

bool Usable(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void UseParentConsole() {
    // Streams redirected to a file or a pipe stay as they are; missing ones go to the parent's
    // console (Explorer has none: then there is nothing to attach to).
    const bool out = Usable(STD_OUTPUT_HANDLE), err = Usable(STD_ERROR_HANDLE);
    if ((!out || !err) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out) (void)std::freopen("CONOUT$", "w", stdout);
        if (!err) (void)std::freopen("CONOUT$", "w", stderr);
        ::SetConsoleOutputCP(CP_UTF8);
    }
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

}  // namespace spriteloom::app
