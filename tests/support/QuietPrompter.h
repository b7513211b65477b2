#pragma once

#include <string>

#include "model/Prompter.h"

namespace spriteloom::testing {

// A prompter that says nothing, answers every question OK and records nothing: for benchmarks,
// where a recording fake would time its own bookkeeping.
class QuietPrompter : public Prompter {
public:
    void message(const std::string&, const std::string&, const std::string&) override {}
    bool confirm(const std::string&, const std::string&) override { return true; }
    void progress(int) override {}
};

}  // namespace spriteloom::testing
