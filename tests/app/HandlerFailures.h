#pragma once

// The failures a window's handler may meet, each with what the window then shows: a ToolError,
// running out of memory, a file system's failure, any other exception and anything else thrown.

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/AppTestSupport.h"
#include "model/ToolError.h"
#include "support/FakePrompter.h"

namespace spriteloom::testing {

struct Thrown {
    const char* name;
    std::function<void()> raise;
    FakePrompter::Call shown;  // what the window then says
};

inline std::vector<Thrown> HandlerFailures() {
    return {
        {"ToolError", [] { throw ToolError("File access denied", "/work/walk.h3l"); },
         {"message", "File access denied", "Error", "/work/walk.h3l"}},
        {"bad_alloc", [] { throw std::bad_alloc(); }, {"message", "Out of memory", "Error", ""}},
        {"filesystem_error",
         [] {
             throw std::filesystem::filesystem_error("cannot open", "/work/frames",
                                                     std::make_error_code(std::errc::permission_denied));
         },
         {"message", "Cannot open: Permission denied", "Error", "/work/frames"}},
        {"runtime_error", [] { throw std::runtime_error("the pool stopped"); },
         {"message", "the pool stopped", "Error", ""}},
        {"anything else", [] { throw 42; }, {"message", "An unknown failure", "Error", ""}},
    };
}

// File and folder choosers whose answer fails as `raise` says (while it is set).
class RaisingFilePicker : public ScriptedFilePicker {
public:
    app::OpenFilesResult openFiles(QWidget* parent, const app::OpenFilesRequest& request) override {
        if (raise) raise();
        return ScriptedFilePicker::openFiles(parent, request);
    }
    app::SaveFileResult saveFile(QWidget* parent, const app::SaveFileRequest& request) override {
        if (raise) raise();
        return ScriptedFilePicker::saveFile(parent, request);
    }
    std::optional<QString> chooseFolder(QWidget* parent, const QString& title) override {
        if (raise) raise();
        return ScriptedFilePicker::chooseFolder(parent, title);
    }
    std::function<void()> raise;
};

}  // namespace spriteloom::testing
