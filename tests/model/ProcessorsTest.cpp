#include "model/Processors.h"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace spriteloom::model {
namespace {

TEST(AvailableProcessors, AtLeastOneAndNoMoreThanTheHardwareHas) {
    const int n = AvailableProcessors();
    EXPECT_GE(n, 1);
    if (std::thread::hardware_concurrency() > 0) EXPECT_LE(n, static_cast<int>(std::thread::hardware_concurrency()));
}

#if defined(__linux__)
// As `taskset -c N` would: a thread bound to one processor is told one.
TEST(AvailableProcessors, FollowTheAffinityMask) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    int one = -1;
    for (int c = 0; c < CPU_SETSIZE && one < 0; ++c)
        if (CPU_ISSET(c, &all)) one = c;
    ASSERT_GE(one, 0);
    int seen = 0;
    std::thread bound([&] {
        cpu_set_t single;
        CPU_ZERO(&single);
        CPU_SET(one, &single);
        if (::sched_setaffinity(0, sizeof single, &single) == 0) seen = AvailableProcessors();
    });
    bound.join();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(AvailableProcessors(), CPU_COUNT(&all));  // this thread is not bound
}
#endif

}  // namespace
}  // namespace spriteloom::model
