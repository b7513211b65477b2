#pragma once

// Shared by the info and extract tests: running the command line, and compiling a DEF to read.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/CompileDef.h"
#include "imaging/BmpFile.h"
#include "model/Workspace.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::testing {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ShellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs spriteloom-cli with `args`, capturing its output in files of `scratch`.
inline CliRun RunCli(const std::vector<std::string>& args, const TempDir& scratch) {
    std::string command = ShellQuoted(SPRITELOOM_CLI_PATH);
    for (const std::string& a : args) command += " " + ShellQuoted(a);
    const std::filesystem::path out = scratch / "cli.out", err = scratch / "cli.err";
    command += " >" + ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string());
    const int status = std::system(command.c_str());
    CliRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
}

// One frame of a test DEF: the file name it is compiled from, its picture and its mark.
struct SourceFrame {
    std::string file;
    imaging::IndexedImage image;
    bool mark = false;
};

// Writes the frames into `folder` (each group's frames in turn, a separator after each group),
// lets `configure` set the options, compiles into `defName` there and returns the result.
template <typename Configure>
compiler::CompileResult CompileFrames(const std::filesystem::path& folder, const std::vector<std::vector<SourceFrame>>& groups,
                                      const std::string& defName, Configure&& configure) {
    model::Workspace ws;
    ws.FormCreate(folder);
    for (const auto& group : groups) {
        for (const SourceFrame& f : group) {
            const std::filesystem::path path = folder / f.file;
            std::filesystem::create_directories(path.parent_path());
            const std::vector<std::uint8_t> bytes = imaging::EncodeBmp(f.image);
            std::FILE* file = std::fopen(path.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
            ws.frames.Append(path.string(), f.mark);
        }
        ws.frames.AddSeparator();
    }
    configure(ws);
    ws.settings.Edit3.text = defName;
    FakePrompter prompter;
    return compiler::CompileDef(ws, prompter);
}

}  // namespace spriteloom::testing
