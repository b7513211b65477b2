#include <CLI/CLI.hpp>

#include "cli/Commands.h"

namespace spriteloom::cli {

void AddCompileCommand(CLI::App& /*app*/, int& /*exitCode*/) {}

}  // namespace spriteloom::cli
