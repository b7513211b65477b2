/*
 * Turns the command line into one StartArguments: open the window, perhaps with a file, or print
 * the help, the version or a usage error. One walk from left to right answers the first help or
 * version option at once and collects whatever is no option as file names. The walk serves both
 * passes: while Qt's own options are still in the list it reports no error and returns no file,
 * because a word found then may be the value of such an option.
 */
#include "app/StartArguments.h"

#include "model/TerminalText.h"
#include "model/UserText.h"

namespace spriteloom::app {

namespace {

const char* const kHelp =
    "Usage: spriteloom [PROJECT.h3l | ANIMATION.json | FILE.def]\n"
    "       spriteloom [SHEET.json | FILE.aseprite | FILE.ase | FOLDER]\n"
    "\n"
    "The window of Spriteloom, which builds DEF files (the sprite archives of the game) from\n"
    "lists of 256-colour frames. A file named here is loaded at start as \"Load DefList\" loads\n"
    "it: a project (.h3l), the game engine's animation JSON, a sprite sheet's JSON (its frames\n"
    "and meta, the image beside it), a layered animation file (.aseprite or .ase: its tags make\n"
    "the groups) or a folder of frame pictures. A DEF file opens in the viewer beside the main\n"
    "window.\n"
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
        // Once options is false a second "--" falls through to the last branch and counts as a
        // file name.
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "-h" || arg == "--help")) {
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
            // A lone "-" has size 1 and so counts as a file name, not as an unknown option.
            if (qtOptionsRemoved) return Usage("unknown option " + model::QuoteUserText(arg));
        } else {
            files.push_back(arg);
        }
    }
    // With `-platform xcb a.h3l` the first pass holds two names, xcb and a.h3l; returning before
    // the count keeps that from being reported as two files.
    if (!qtOptionsRemoved) return start;
    if (files.size() > 1)
        return Usage("one file at a time: a project (.h3l), an animation or sprite sheet (.json), a layered "
                     "animation file (.aseprite, .ase), a folder or a DEF (.def)");
    if (!files.empty()) start.file = files.front();
    return start;
}

}  // namespace spriteloom::app
