/*
 * Builds an argv-style pointer array over strings it owns.
 */
#include "cli/ProcessStart.h"

#include <utility>

namespace spriteloom::cli {

Arguments::Arguments(std::vector<std::string> args) : args_(std::move(args)) {
    // Points into args_, since the parameter is already moved from.
    for (const std::string& a : args_) pointers_.push_back(a.c_str());
}

}  // namespace spriteloom::cli
