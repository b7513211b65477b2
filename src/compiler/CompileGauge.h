#pragma once

#include <algorithm>

#include "model/Prompter.h"

namespace spriteloom::compiler {

// The compile run's gauge: 0 to 100, holding at 100 when additions would pass it; every change
// is reported through the prompter at once.
class CompileGauge {
public:
    explicit CompileGauge(Prompter& prompter) : prompter_(prompter) {}

    void Set(int percent) {
        value_ = std::clamp(percent, 0, 100);
        prompter_.progress(value_);
    }
    void Add(int step) { Set(value_ + step); }
    int value() const { return value_; }

private:
    Prompter& prompter_;
    int value_ = 0;
};

}  // namespace spriteloom::compiler
