/*
 * Checks where `PlaceBeside` puts a window next to an anchor rectangle on a given screen. A table
 * of cases feeds one parameterised test, which compares the corner returned and then checks that
 * the window stays on the screen. The right side is tried first (100 + 660 = 760), then the left
 * (1200 - 829 = 371), and failing both the window goes against a screen edge.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

namespace spriteloom::testing {
namespace {

struct PlacementCase {
    const char* what;
    QRect anchor;
    QSize size;
    QRect screen;
    QPoint expected;
};

class PlaceBesideTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceBesideTest, HidesAsLittleOfTheAnchorAsTheScreenAllows) {
    const PlacementCase& c = GetParam();
    const QPoint at = app::PlaceBeside(c.anchor, c.size, c.screen);
    EXPECT_EQ(at, c.expected) << c.what;
    // False only for the 829 x 600 window on the 800 x 600 screen. There the whole window cannot
    // be inside, so only its corner is checked.
    const bool fits = c.size.width() <= c.screen.width() && c.size.height() <= c.screen.height();
    if (fits) {
        EXPECT_TRUE(c.screen.contains(QRect(at, c.size))) << c.what;
    }
    EXPECT_TRUE(c.screen.contains(at)) << c.what;
}

// The main window (660 x 490 with its frame) and the help window (829 x 600).
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceBesideTest,
    ::testing::Values(
        PlacementCase{"room on the right", {100, 50, 660, 490}, {829, 600}, {0, 0, 1920, 1080}, {760, 50}},
        PlacementCase{"room on the left only", {1200, 50, 660, 490}, {829, 600}, {0, 0, 1920, 1080}, {371, 50}},
        PlacementCase{"no room: against the edge with more room", {310, 267, 660, 490}, {829, 600},
                      {0, 0, 1280, 1024}, {451, 267}},
        PlacementCase{"no room, more on the left", {560, 267, 660, 490}, {829, 600}, {0, 0, 1280, 1024}, {0, 267}},
        PlacementCase{"kept on the screen vertically", {100, 700, 660, 490}, {829, 600}, {0, 0, 1920, 1080},
                      {760, 480}},
        PlacementCase{"a screen that does not start at 0", {2000, 100, 660, 490}, {829, 600},
                      {1920, 0, 1920, 1080}, {2660, 100}},
        PlacementCase{"a screen smaller than the window", {0, 0, 660, 490}, {829, 600}, {0, 0, 800, 600},
                      {0, 0}}));

}  // namespace
}  // namespace spriteloom::testing
