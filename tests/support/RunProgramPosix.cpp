/*
 * Runs a program by fork and exec with its output sent to two temporary files, which are read back
 * once it has ended. Files rather than pipes mean that a child with much output never blocks on a
 * full pipe while the parent waits.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "support/RunProgram.h"

namespace spriteloom::testing {

namespace {

std::string ReadAll(std::FILE* file) {
    std::string text;
    // The child shares this file's offset, which stands at the end of its output.
    std::rewind(file);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

}  // namespace

ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (!out || !err) throw std::runtime_error("no temporary file for a program's output");
    std::vector<char*> argv;
    std::string name = program.string();
    argv.push_back(name.data());
    // execv wants writable char pointers, so the arguments are copied; `copies` must not change
    // once argv points into it.
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Otherwise text still buffered here would be duplicated in the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The child leaves with _exit, so it runs none of the parent's exit handlers.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(::fileno(out), 1);
        ::dup2(::fileno(err), 2);
        ::execv(name.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    // Tries again when a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

}  // namespace spriteloom::testing
