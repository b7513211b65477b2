/*
 * Takes the standard library's thread count, raised to 1 when that is 0.
 */
#include "model/Processors.h"

#include <algorithm>
#include <thread>

namespace spriteloom::model {

int AvailableProcessors() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace spriteloom::model
