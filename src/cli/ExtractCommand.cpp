#include <CLI/CLI.hpp>

#include "cli/Commands.h"

namespace spriteloom::cli {

void AddExtractCommand(CLI::App& /*app*/, int& /*exitCode*/) {}

}  // namespace spriteloom::cli
