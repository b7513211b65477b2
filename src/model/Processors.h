#pragma once

namespace spriteloom::model {

// The processors this process may run on: those of its affinity mask where the system has one
// (`taskset -c 0,1` gives 2), else the hardware's thread count; at least 1.
int AvailableProcessors();

}  // namespace spriteloom::model
