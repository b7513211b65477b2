#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace spriteloom::testing {

struct ProgramRun {
    int exitCode = -1;  // -1 when a signal ended the program
    std::string out;
    std::string err;
};

// Runs `program` with `args` and no shell between, in `cwd` (the current folder when empty),
// with standard input from the null device and standard output and error captured apart. The
// arguments are text as the tool takes it (UTF-8 on Windows, where they are passed wide).
ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd = {});

// spriteloom-cli with `args` in `cwd`, run as RunProgram runs a program.
ProgramRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd = {});

// For the tests that need a POSIX shell (a pipe, ulimit, a redirection, make or ninja):
// one argument in single quotes, a quote inside it as '\''.
std::string ShellQuoted(const std::string& arg);
// The shell's command line of spriteloom-cli with `args`, each quoted.
std::string CliCommandLine(const std::vector<std::string>& args);
// Runs `command` through /bin/sh in `cwd`, as RunProgram runs a program: standard input from
// the null device unless the command gives its own, output and error captured apart. The exit
// code is the shell's.
ProgramRun RunShell(const std::string& command, const std::filesystem::path& cwd = {});

}  // namespace spriteloom::testing
