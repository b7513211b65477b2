/*
 * Turns whatever a command throws into a printed line and an exit status, and buffers standard
 * output so that a failed write can still change that status. RunCommand catches the exception and
 * has Diagnostics print it. StandardOutput keeps the first write errno in error_, which every
 * later Drain sees, and FinishStandardOutput reads it after the command's output is done. The path
 * helpers throw ToolError, so their failures take the same route.
 */
#include "cli/Diagnostics.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <exception>
#include <new>
#include <algorithm>
#include <ostream>
#include <system_error>

#include "model/TerminalText.h"
#include "model/PathText.h"
#include "model/ToolError.h"

namespace spriteloom::cli {

namespace fs = std::filesystem;

Diagnostics::Diagnostics(std::string command, std::string subject, std::ostream& out)
    : command_(std::move(command)), subject_(std::move(subject)), out_(out) {}

void Diagnostics::Line(const std::string& text) const {
    if (beforeEachLine_) beforeEachLine_();
    out_ << "spriteloom-cli" << (command_.empty() ? "" : " " + command_) << ": " << model::TerminalText(text) << std::endl;
}

void Diagnostics::Error(const std::string& text, const std::string& detail) const {
    Notice(text, detail.empty() ? subject_ : detail);
}

void Diagnostics::Notice(const std::string& text, const std::string& detail) const {
    Line(detail.empty() ? text : text + ": " + detail);
}

void Diagnostics::Warning(const std::string& text) const { Line("warning: " + text); }

void Diagnostics::Note(const std::string& text) const { Line("note: " + text); }

Diagnostics::Failure Diagnostics::CurrentFailure() const {
    // The qualified name reaches the free function; unqualified, it would find this member
    // instead.
    const ToolError error = spriteloom::CurrentFailure();
    Failure failure{error.text(), error.detail()};
    // Error puts the subject in place of an empty detail only in the printed line; the returned
    // detail stays empty.
    Error(failure.text, failure.detail);
    return failure;
}

StandardOutput::StandardOutput() : buffer_(new char[kBufferBytes]) { setp(buffer_.get(), buffer_.get() + kBufferBytes); }

StandardOutput::~StandardOutput() { Drain(); }

bool StandardOutput::Drain() {
    const char* p = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    // After a failure nothing more is written: the output is incomplete either way.
    while (left > 0 && error_ == 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0) {
            // An interrupted call wrote nothing, so the same bytes are tried again.
            if (errno == EINTR) continue;
            error_ = errno;
            break;
        }
        // write may take fewer bytes than asked: 4096 of 65536 leaves 61440 for the next round.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The buffer is emptied after a failure too, which drops the unwritten bytes.
    setp(buffer_.get(), buffer_.get() + kBufferBytes);
    return error_ == 0;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize StandardOutput::xsputn(const char* text, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        // With an empty buffer, 100000 bytes go in as 65536, a drain, then 34464.
        if (pptr() == epptr() && !Drain()) return done;
        const std::streamsize n = std::min<std::streamsize>(count - done, epptr() - pptr());
        std::copy_n(text + done, n, pptr());
        pbump(static_cast<int>(n));
        done += n;
    }
    return done;
}

int StandardOutput::sync() { return Drain() ? 0 : -1; }

int StandardOutput::Finish() {
    Drain();
    return error_;
}

int FinishStandardOutput(StandardOutput& out, const Diagnostics& diagnostics, int exitCode) {
    const int error = out.Finish();
    if (error == 0) return exitCode;
    const ToolError failure = IoErrorFromErrno(error, "standard output");
    diagnostics.Error(failure.text(), failure.detail());
    // A command that had already failed keeps its own status.
    return exitCode == 0 ? 1 : exitCode;
}

int RunCommand(const Diagnostics& diagnostics, const std::function<int()>& body) {
    try {
        return body();
    } catch (...) {
        // Building or printing the message can itself throw, for example when memory is short.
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
    const fs::path p = PathFromText(path);
    // An absolute path never reads the working folder, so it works even when that folder is gone.
    return p.is_absolute() ? p : WorkingFolder(path) / p;
}

}  // namespace spriteloom::cli
