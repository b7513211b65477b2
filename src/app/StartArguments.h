#pragma once

#include <string>
#include <vector>

namespace spriteloom::app {

// What `spriteloom [FILE]` is asked to do. The window opens with nothing, a project (.h3l), an
// animation file (.json) or a DEF (shown in the viewer); --help and --version only print.
struct StartArguments {
    enum class Action {
        Window,   // open the window (with `file`, when one is named)
        Help,     // print `text` on standard output, exit 0
        Version,  // print `text` on standard output, exit 0
        Usage,    // print `text` on standard error, exit 2: the command line is wrong
    };
    Action action = Action::Window;
    std::string file;
    std::string text;
};

// The arguments after the program's name, as bytes of text (UTF-8). "--" ends the options, so
// `spriteloom -- -x.h3l` opens a project named -x.h3l. Run once before the window system is
// started (Qt's own options such as -platform are still there; only --help and --version are
// looked for then) and once after Qt has taken its options out (`qtOptionsRemoved`).
StartArguments ParseStartArguments(const std::vector<std::string>& args, bool qtOptionsRemoved);

}  // namespace spriteloom::app
