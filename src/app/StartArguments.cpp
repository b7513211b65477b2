/*
 * Turns the command line into one StartArguments value: open the window, print a text, or report a
 * wrong usage. The same loop serves both runs. The run before Qt has taken its options out can
 * only end in help, version or an empty start, and the run after it also reports errors and names
 * the file.
 */
#include "app/StartArguments.h"

#include "model/TerminalText.h"
#include "model/UserText.h"

namespace spriteloom::app {

namespace {

const char* const kHelp =
    "Usage: spriteloom [PROJECT.h3l | ANIMATION.json | FILE.def]\n"
    "\n"
    "The window of Spriteloom, which builds DEF files (the sprite archives of the game) from\n"
    "lists of 256-colour frames. A project or an animation file named here is loaded at start;\n"
    "a DEF file opens in the viewer beside the main window.\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this text and exit\n"
    "  --version    show the version and exit\n"
    "  --           what follows is a file name, even when it starts with '-'\n"
    "\n"
    "The window's help (F1 or the ? button) describes every control and shortcut. The same\n"
    "projects are compiled without a window by spriteloom-cli (spriteloom-cli --help).\n";

StartArguments Usage(const std::string& what) {
    StartArguments wrong;
    wrong.action = StartArguments::Action::Usage;
    // The user's bytes go to the terminal: escaped, so that none can drive it.
    wrong.text = "spriteloom: " + model::TerminalText(what) + "\nRun with --help for more information.\n";
    return wrong;
}

}  // namespace

StartArguments ParseStartArguments(const std::vector<std::string>& args, bool qtOptionsRemoved) {
    StartArguments start;
    std::vector<std::string> files;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            // The "--" itself is dropped, and from here on even "--help" is taken as a file name.
            options = false;
        } else if (options && (arg == "-h" || arg == "--help")) {
            // The first of --help and --version wins and ends the loop, so nothing after it is
            // checked.
            StartArguments help;
            help.action = StartArguments::Action::Help;
            help.text = kHelp;
            return help;
        } else if (options && arg == "--version") {
            StartArguments version;
            version.action = StartArguments::Action::Version;
            version.text = "spriteloom ";
            version.text += SPRITELOOM_VERSION;
            version.text += '\n';
            return version;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" fails the size test above and counts as a file name. In the early run an
            // unknown option may be one of Qt's, so it is passed over.
            if (qtOptionsRemoved) return Usage("unknown option " + model::QuoteUserText(arg));
        } else {
            files.push_back(arg);
        }
    }
    // In the early run the collected names may include the values of Qt's options, such as the
    // platform after -platform, so they are not used.
    if (!qtOptionsRemoved) return start;
    if (files.size() > 1)
        return Usage("one file at a time: a project (.h3l), an animation file (.json) or a DEF (.def)");
    if (!files.empty()) start.file = files.front();
    return start;
}

}  // namespace spriteloom::app
