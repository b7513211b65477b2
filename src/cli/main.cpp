#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/Commands.h"
#include "model/RemovedOnSignal.h"

int main(int argc, char** argv) {
    // Before any thread starts: Ctrl-C, SIGTERM and SIGHUP remove the temporary files of the
    // writes under way and end the program by that signal.
    spriteloom::RemoveOnSignals();
    CLI::App app{
        "spriteloom-cli: builds DEF sprite archives from 256-colour BMP frames, headless.\n"
        "Compile a saved .h3l project, or look inside a DEF file."};
    app.set_version_flag("--version", std::string("spriteloom-cli ") + SPRITELOOM_VERSION);
    app.require_subcommand(0, 1);

    int exitCode = 0;
    spriteloom::cli::AddCompileCommand(app, exitCode);
    spriteloom::cli::AddInfoCommand(app, exitCode);
    spriteloom::cli::AddExtractCommand(app, exitCode);
    spriteloom::cli::AddPreviewCommand(app, exitCode);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (app.get_subcommands().empty()) {
        std::cout << app.help();
        return 0;
    }
    return exitCode;
}
