/*
 * Copies argv's bytes unchanged, program name included, into owned strings.
 */
#include "cli/ProcessStart.h"

namespace spriteloom::cli {

Arguments StartProcess(int argc, char** argv) { return Arguments(std::vector<std::string>(argv, argv + argc)); }

}  // namespace spriteloom::cli
