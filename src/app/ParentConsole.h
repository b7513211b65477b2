#pragma once

namespace spriteloom::app {

// Before the window prints its --help, --version or a usage error: on Windows the window is a
// GUI program, which starts without standard streams when run from a console; it writes to the
// console of the program that started it, when there is one (and the streams were not
// redirected to a file or a pipe), and, like the command line, ends lines in LF. On Linux
// nothing is changed.
void UseParentConsole();

}  // namespace spriteloom::app
