#pragma once

#include <stdexcept>
#include <string>

namespace spriteloom {

// Every failure the tool reports. `text` is the message the tool shows ("File not found",
// "'abc' is not a valid integer value", ...); `detail` names what it concerns, usually a path.
// The window shows the text as the message and the detail beneath it; the command line prints
// both on stderr. A detail longer than a path can be is cut as model::QuoteUserText cuts it.
class ToolError : public std::runtime_error {
public:
    explicit ToolError(std::string text, std::string detail = {});

    const std::string& text() const noexcept { return text_; }
    const std::string& detail() const noexcept { return detail_; }

private:
    std::string text_;
    std::string detail_;
};

// The run-time's I/O texts by code: 2 "File not found", 3 "Invalid filename",
// 4 "Too many open files", 5 "File access denied", 100 "Read beyond end of file",
// 101 "Disk full", 106 "Invalid numeric input", any other "I/O error %d".
std::string IoErrorText(int code);

// An I/O failure from a system error number (errno), with the path it concerns: the text of
// the run-time's code for it, "Too many levels of symbolic links" for a loop of links (ELOOP),
// else "I/O error N" with the system's number.
ToolError IoErrorFromErrno(int errnoValue, const std::string& path);

// The short-read failure, "Read beyond end of file", for `path`.
ToolError ReadBeyondEndOfFile(const std::string& path);

// The failure being handled (call it from a catch block) as the tool reports it: a ToolError as
// it is; a file-system error as what failed, its paths as the detail; running out of memory as
// "Out of memory"; any other exception as what it says, and anything else as "An unknown
// failure".
ToolError CurrentFailure();

}  // namespace spriteloom
