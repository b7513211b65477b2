/*
 * Thin wrappers that fill in the tool's path or the shell and leave the running to RunProgram.
 */
#include "support/RunProgram.h"

namespace spriteloom::testing {

ProgramRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
    return RunProgram(SPRITELOOM_CLI_PATH, args, cwd);
}

std::string ShellQuoted(const std::string& arg) {
    std::string q = "'";
    // A quote can't be escaped inside single quotes, so it closes them, adds \' and reopens them:
    // it's becomes 'it'\''s'.
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string CliCommandLine(const std::vector<std::string>& args) {
    std::string command = ShellQuoted(SPRITELOOM_CLI_PATH);
    for (const std::string& a : args) command += " " + ShellQuoted(a);
    return command;
}

ProgramRun RunShell(const std::string& command, const std::filesystem::path& cwd) {
    return RunProgram("/bin/sh", {"-c", command}, cwd);
}

}  // namespace spriteloom::testing
