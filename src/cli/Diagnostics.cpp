#include "cli/Diagnostics.h"

#include <cctype>
#include <exception>
#include <new>
#include <ostream>
#include <system_error>

#include "cli/TerminalText.h"
#include "model/ToolError.h"

namespace spriteloom::cli {

namespace {

namespace fs = std::filesystem;

// What a file-system error says failed, without the library's "filesystem error: " in front
// and the paths behind it (they become the detail).
std::string FilesystemText(const fs::filesystem_error& e) {
    std::string text = e.what();
    const std::string prefix = "filesystem error: ";
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
    for (const fs::path* p : {&e.path2(), &e.path1()}) {
        const std::string suffix = " [" + p->string() + "]";
        if (!p->empty() && text.ends_with(suffix)) text.erase(text.size() - suffix.size());
    }
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string FilesystemPaths(const fs::filesystem_error& e) {
    if (e.path2().empty()) return e.path1().string();
    return e.path1().string() + ", " + e.path2().string();
}

}  // namespace

Diagnostics::Diagnostics(std::string command, std::string subject, std::ostream& out)
    : command_(std::move(command)), subject_(std::move(subject)), out_(out) {}

void Diagnostics::Line(const std::string& text) const {
    if (beforeEachLine_) beforeEachLine_();
    out_ << "spriteloom-cli " << command_ << ": " << TerminalText(text) << std::endl;
}

void Diagnostics::Error(const std::string& text, const std::string& detail) const {
    Notice(text, detail.empty() ? subject_ : detail);
}

void Diagnostics::Notice(const std::string& text, const std::string& detail) const {
    Line(detail.empty() ? text : text + ": " + detail);
}

void Diagnostics::Warning(const std::string& text) const { Line("warning: " + text); }

void Diagnostics::Note(const std::string& text) const { Line("note: " + text); }

void Diagnostics::CurrentFailure() const {
    try {
        throw;
    } catch (const ToolError& e) {
        Error(e.text(), e.detail());
    } catch (const fs::filesystem_error& e) {
        Error(FilesystemText(e), FilesystemPaths(e));
    } catch (const std::bad_alloc&) {
        Error("Out of memory");
    } catch (const std::exception& e) {
        Error(e.what());
    } catch (...) {
        Error("An unknown failure");
    }
}

int RunCommand(const Diagnostics& diagnostics, const std::function<int()>& body) {
    try {
        return body();
    } catch (...) {
        try {
            diagnostics.CurrentFailure();
        } catch (...) {
            // Nothing is left to tell it with; the status still says it failed.
        }
        return 1;
    }
}

fs::path WorkingFolder(const std::string& path) {
    std::error_code ec;
    fs::path folder = fs::current_path(ec);
    if (ec) throw ToolError("The working folder cannot be read (" + ec.message() + ")", path);
    return folder;
}

fs::path AbsolutePath(const std::string& path) {
    const fs::path p(path);
    return p.is_absolute() ? p : WorkingFolder(path) / p;
}

}  // namespace spriteloom::cli
