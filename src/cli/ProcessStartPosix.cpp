/*
 * Passes the arguments on byte for byte and quotes words for a POSIX shell.
 */
#include "cli/ProcessStart.h"

namespace spriteloom::cli {

Arguments StartProcess(int argc, char** argv) { return Arguments(std::vector<std::string>(argv, argv + argc)); }

std::string CommandWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                                "0123456789/._-+,:@%") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so each one closes them, adds an escaped
    // quote and reopens.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace spriteloom::cli
