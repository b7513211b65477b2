#pragma once

namespace CLI {
class App;
}

namespace spriteloom::cli {

// Each subcommand registers itself on the application; its callback stores the process's exit
// status in `exitCode` (0 success, 1 a failed load, compile or read; usage errors give 2).
void AddCompileCommand(CLI::App& app, int& exitCode);
void AddInfoCommand(CLI::App& app, int& exitCode);
void AddExtractCommand(CLI::App& app, int& exitCode);
void AddPreviewCommand(CLI::App& app, int& exitCode);

}  // namespace spriteloom::cli
