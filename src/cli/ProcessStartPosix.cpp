#include "cli/ProcessStart.h"

namespace spriteloom::cli {

Arguments::Arguments(std::vector<std::string> args) : args_(std::move(args)) {
    for (const std::string& a : args_) pointers_.push_back(a.c_str());
}

Arguments StartProcess(int argc, char** argv) { return Arguments(std::vector<std::string>(argv, argv + argc)); }

}  // namespace spriteloom::cli
