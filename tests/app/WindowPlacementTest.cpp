/*
 * Checks where a second window goes beside a first one, and how large it may be there, against
 * coordinates worked out by hand. One table of cases feeds a parameterised test of the position.
 * The other test computes a size from its own table and hands it to PlaceBeside, so the two
 * functions are also checked as a pair. Rectangles are written as x, y, width, height.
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

// The right side is taken when the window fits there: an anchor at 100, 660 wide, ends at 760 and
// leaves 1160 of 1920, enough for 829. From 1200 just 60 are left, so the window goes left, to
// 1200 - 829 = 371. With 310 free on both sides of 1280 the right edge wins: 1280 - 829 = 451.
TEST_P(PlaceBesideTest, HidesAsLittleOfTheAnchorAsTheScreenAllows) {
    const PlacementCase& c = GetParam();
    const QPoint at = app::PlaceBeside(c.anchor, c.size, c.screen);
    EXPECT_EQ(at, c.expected) << c.what;
    // A window larger than the screen cannot lie inside it, so the full containment check is left
    // out for that case.
    const bool fits = c.size.width() <= c.screen.width() && c.size.height() <= c.screen.height();
    if (fits) {
        EXPECT_TRUE(c.screen.contains(QRect(at, c.size))) << c.what;
    }
    // Holds even for the oversized window: its top left corner stays on the screen.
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

// The viewer opens beside the main window and on the screen: as wide as the room beside it
// allows (but no narrower than 480), never larger than the screen's free area.
TEST(FitBeside, KeepsTheWindowBesideTheAnchorAndOnTheScreen) {
    struct Case {
        const char* what;
        QRect anchor;
        QSize wanted;
        QRect screen;
        QSize expected;
    } cases[] = {
        {"room enough", {0, 0, 660, 490}, {1000, 660}, {0, 0, 1920, 1080}, {1000, 660}},
        {"1280 x 900: the room on the right", {0, 0, 660, 490}, {1000, 660}, {0, 0, 1280, 900}, {620, 660}},
        {"the anchor in the middle: the roomier side", {500, 0, 660, 490}, {1000, 660}, {0, 0, 1280, 900}, {500, 660}},
        {"too little room: the narrowest width", {0, 0, 1100, 490}, {1000, 660}, {0, 0, 1280, 900}, {480, 660}},
        {"a large font: the screen's height", {0, 0, 660, 490}, {1500, 990}, {0, 0, 1280, 900}, {620, 900}},
        {"a screen narrower than the narrowest", {0, 0, 300, 200}, {1000, 660}, {0, 0, 400, 300}, {400, 300}},
    };
    for (const Case& c : cases) {
        // 480 is the narrowest width. An anchor ending at 1100 leaves 180 of 1280, which is raised
        // to 480; on a screen 400 wide the screen wins and the width is 400.
        const QSize size = app::FitBeside(c.anchor, c.wanted, 480, c.screen);
        EXPECT_EQ(size, c.expected) << c.what;
        const QPoint at = app::PlaceBeside(c.anchor, size, c.screen);
        EXPECT_TRUE(c.screen.contains(QRect(at, size))) << c.what;
    }
}

}  // namespace
}  // namespace spriteloom::testing
