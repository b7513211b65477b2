/*
 * Counts the processors in the Linux affinity mask, else asks the standard library.
 */
#include "model/Processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace spriteloom::model {

int AvailableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
#endif
    // hardware_concurrency may return 0 when it cannot tell.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace spriteloom::model
