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

}  // namespace spriteloom::testing
