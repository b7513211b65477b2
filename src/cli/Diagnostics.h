#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace spriteloom::cli {

// Every line a command writes on stderr, in one form:
//
//   spriteloom-cli COMMAND: TEXT: DETAIL        a failure (DETAIL names the file)
//   spriteloom-cli COMMAND: TEXT                a notice
//   spriteloom-cli COMMAND: warning: TEXT       what extract cannot keep
//   spriteloom-cli COMMAND: note: TEXT          what the user should know
//
// The whole line goes through TerminalText, so the user's bytes cannot drive the terminal.
class Diagnostics {
public:
    // `subject` is the file the command works on (as typed): a failure that names no file of
    // its own names this one. An empty `command` gives lines of the program itself
    // ("spriteloom-cli: TEXT").
    Diagnostics(std::string command, std::string subject, std::ostream& out);

    void Error(const std::string& text, const std::string& detail = {}) const;
    void Notice(const std::string& text, const std::string& detail = {}) const;
    void Warning(const std::string& text) const;
    void Note(const std::string& text) const;

    // Runs before each line (the compile's progress bar clears itself there).
    void SetBeforeEachLine(std::function<void()> hook) { beforeEachLine_ = std::move(hook); }

    // Prints the exception being handled (call from a catch block): ToolError as its text and
    // detail, a file-system error as what failed and its paths, running out of memory and any
    // other failure as what they say, each naming the subject where it names no file. Returns
    // the text and the failure's own detail (empty when it names no file), for a report.
    struct Failure {
        std::string text;
        std::string detail;
    };
    Failure CurrentFailure() const;

private:
    void Line(const std::string& text) const;

    std::string command_;
    std::string subject_;
    std::ostream& out_;
    std::function<void()> beforeEachLine_;
};

// Standard output as every command writes it: through a buffer of its own and write(2), so that
// a failed write (a full disk, /dev/full) is kept with its reason instead of being lost at exit.
// Installed once, in main, for std::cout.
class StandardOutput : public std::streambuf {
public:
    StandardOutput();
    ~StandardOutput() override;

    // Writes what is buffered; returns the errno of the first write that failed, or 0.
    int Finish();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    bool Drain();

    // Not zero-filled: only the pages that output reaches are ever touched.
    static constexpr std::size_t kBufferBytes = 64 * 1024;
    std::unique_ptr<char[]> buffer_;
    int error_ = 0;
};

// The exit status once standard output is finished: what a command wrote there that did not
// arrive is a failure, exit status 1 with the reason ("Disk full: standard output") printed by
// `diagnostics`; otherwise `exitCode`.
int FinishStandardOutput(StandardOutput& out, const Diagnostics& diagnostics, int exitCode);

// Runs a command's body and returns its exit status; whatever it throws is printed by
// `diagnostics` and gives exit status 1, never an abort.
int RunCommand(const Diagnostics& diagnostics, const std::function<int()>& body);

// The working folder, which `path` (typed by the user) needs. A working folder that is gone
// (removed while the command ran in it) or cannot be read is a ToolError naming `path`.
std::filesystem::path WorkingFolder(const std::string& path);

// A path the user typed, made absolute against the working folder (as WorkingFolder).
std::filesystem::path AbsolutePath(const std::string& path);

}  // namespace spriteloom::cli
