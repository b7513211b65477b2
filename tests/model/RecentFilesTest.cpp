/*
 * Checks that RememberFile returns a list of recent files with the newest first, without repeats
 * and cut to a limit.
 */
#include "model/RecentFiles.h"

#include <gtest/gtest.h>

namespace spriteloom::model {
namespace {

TEST(RecentFiles, TheFileUsedComesFirstOnceAndTheListKeepsTen) {
    std::vector<std::string> recent;
    // The result is passed back in each time; after p0 to p11 the two oldest, p0 and p1, have
    // dropped off the end.
    for (int i = 0; i < 12; ++i) recent = RememberFile(recent, "p" + std::to_string(i));
    ASSERT_EQ(recent.size(), RecentProjectsKept);
    EXPECT_EQ(recent.front(), "p11");
    EXPECT_EQ(recent.back(), "p2");

    recent = RememberFile(recent, "p5");
    EXPECT_EQ(recent.size(), 10u);
    EXPECT_EQ((std::vector<std::string>(recent.begin(), recent.begin() + 3)),
              (std::vector<std::string>{"p5", "p11", "p10"}));
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "p5"), 1);
    EXPECT_EQ(RememberFile({"a", "b"}, "c", 2), (std::vector<std::string>{"c", "a"}));
}

}  // namespace
}  // namespace spriteloom::model
