#pragma once

#include <string>
#include <vector>

namespace spriteloom::cli {

// The command line's arguments as the commands read them: text in UTF-8 on Windows (taken
// wide from the system, since the narrow argv holds only what the ANSI code page can spell),
// the bytes as they came on Linux.
class Arguments {
public:
    explicit Arguments(std::vector<std::string> args);
    Arguments(Arguments&&) = default;  // the strings stay where they are: argv() stays valid
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    int argc() const { return static_cast<int>(pointers_.size()); }
    const char* const* argv() const { return pointers_.data(); }

private:
    std::vector<std::string> args_;
    std::vector<const char*> pointers_;
};

// Sets up the process's standard streams and returns its arguments. On Windows: stdout and
// stderr in binary mode (a line ends in LF there too), a console shows UTF-8 and takes the
// progress bar's terminal sequences. On Linux nothing is changed.
Arguments StartProcess(int argc, char** argv);

// A word of a command that a user pastes into the system's own shell, quoted when it needs to
// be: for a POSIX shell on Linux ('a b', with ' as '\''), for cmd.exe on Windows ("a b", as the
// program's own command-line parsing takes it back).
std::string CommandWord(const std::string& word);

}  // namespace spriteloom::cli
