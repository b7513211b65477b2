#include <CLI/CLI.hpp>
#include <cstring>
#include <iostream>

#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ProcessStart.h"
#include "model/RemovedOnSignal.h"

namespace {

// Whether the command needs the signals taken before it starts: every command but the version,
// the help and no command at all, which write nothing, start no thread for the signals and
// reserve no room for open files. `info` writes nothing either but keeps them: measured on
// Linux, its reading threads on a large DEF then shared one processor of two with the main
// thread (25 ms against 14 ms for a DEF of 224 MB on two processors, 13 ms against 11 ms on
// thirteen), for about 0.05 ms saved on a small one.
bool TakesSignals(const spriteloom::cli::Arguments& arguments) {
    if (arguments.argc() < 2) return false;
    const char* first = arguments.argv()[1];
    for (const char* writesNothing : {"--version", "--help", "-h"})
        if (std::strcmp(first, writesNothing) == 0) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const spriteloom::cli::Arguments arguments = spriteloom::cli::StartProcess(argc, argv);
    // Before any thread starts: Ctrl-C, SIGTERM and SIGHUP remove the temporary files of the
    // writes under way and end the program by that signal.
    if (TakesSignals(arguments)) spriteloom::RemoveOnSignals();
    const std::string version = std::string("spriteloom-cli ") + SPRITELOOM_VERSION;
    // The version alone is printed before the commands and their options are set up (most of
    // the start's time), as the parser prints it, and fails as any output does.
    if (arguments.argc() == 2 && std::strcmp(arguments.argv()[1], "--version") == 0) {
        spriteloom::cli::StandardOutput standardOutput;
        std::cout.rdbuf(&standardOutput);
        std::cout << version << '\n';
        const int code =
            spriteloom::cli::FinishStandardOutput(standardOutput, spriteloom::cli::Diagnostics("", "", std::cerr), 0);
        std::cout.rdbuf(nullptr);
        return code;
    }
    CLI::App app{
        "spriteloom-cli: builds DEF sprite archives from BMP and PNG frames, headless.\n"
        "Compile .h3l projects, the game engine's animation files and folders of frames; look inside a\n"
        "DEF file, take one apart, or play one of its groups into a GIF.",
        "spriteloom-cli"};
    // Options are --name and -n everywhere: on Windows a path such as /tmp/x.def is no option.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", version);
    app.require_subcommand(0, 1);

    int exitCode = 0;
    spriteloom::cli::AddCompileCommand(app, exitCode);
    spriteloom::cli::AddInfoCommand(app, exitCode);
    spriteloom::cli::AddExtractCommand(app, exitCode);
    spriteloom::cli::AddPreviewCommand(app, exitCode);

    // Whatever a command prints goes through one buffer, so that output that never arrives (a
    // full disk, /dev/full) fails the command whichever it was.
    spriteloom::cli::StandardOutput standardOutput;
    std::cout.rdbuf(&standardOutput);
    int code = 0;
    try {
        app.parse(arguments.argc(), arguments.argv());
        if (app.get_subcommands().empty())
            std::cout << app.help();
        else
            code = exitCode;
    } catch (const CLI::ParseError& e) {
        code = app.exit(e) == 0 ? 0 : 2;
    }
    const std::string command = app.get_subcommands().empty() ? "" : app.get_subcommands().front()->get_name();
    code = spriteloom::cli::FinishStandardOutput(standardOutput, spriteloom::cli::Diagnostics(command, "", std::cerr),
                                                 code);
    std::cout.rdbuf(nullptr);
    return code;
}
