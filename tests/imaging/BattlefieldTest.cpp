#include "imaging/Battlefield.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace spriteloom::imaging {
namespace {

TEST(Battlefield, TheHexesACreatureStandsOn) {
    struct Case {
        bool twoHexes, facingLeft;
        std::vector<HexPoint> hexes;
    };
    const Case cases[] = {
        {false, false, {{174, 225}}},
        {true, false, {{174, 225}, {218, 225}}},
        // Mirrored in the 450-pixel canvas: a box at x, 44 wide, goes to 450 - x - 44.
        {false, true, {{232, 225}}},
        {true, true, {{232, 225}, {188, 225}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.twoHexes) + std::to_string(c.facingLeft));
        EXPECT_EQ(CreatureHexes(c.twoHexes, c.facingLeft), c.hexes);
    }
}

TEST(Battlefield, AHexStandsPointUp) {
    const std::array<HexPoint, 6> corners = HexCorners({174, 225});
    const std::array<HexPoint, 6> expected = {{{196, 225}, {218, 235}, {218, 267}, {196, 277}, {174, 267}, {174, 235}}};
    EXPECT_EQ(corners, expected);
}

TEST(Battlefield, TheGridAroundTheCreature) {
    const std::vector<HexPoint> grid = GridHexes(450, 400, false);
    const auto has = [&](HexPoint p) { return std::find(grid.begin(), grid.end(), p) != grid.end(); };
    // Its row, 44 px apart; the rows above and below 42 px away, shifted 22 px.
    for (HexPoint p : {HexPoint{174, 225}, HexPoint{130, 225}, HexPoint{218, 225}, HexPoint{196, 183}, HexPoint{152, 267},
                       HexPoint{174, 309}, HexPoint{-2, 225}})
        EXPECT_TRUE(has(p)) << p.x << ", " << p.y;
    EXPECT_FALSE(has({174, 183}));
    // Every hex touches the canvas, and the canvas is covered edge to edge.
    for (HexPoint p : grid) {
        EXPECT_GT(p.x + 44, 0);
        EXPECT_LT(p.x, 450);
        EXPECT_GT(p.y + 52, 0);
        EXPECT_LT(p.y, 400);
    }
    EXPECT_TRUE(has({174, 225 - 6 * 42}));  // the top row reaches in from above the canvas
    EXPECT_TRUE(has({196, 351}));  // the bottom row, shifted
    // Facing left, the grid is mirrored with the creature.
    const std::vector<HexPoint> left = GridHexes(450, 400, true);
    EXPECT_EQ(left.size(), grid.size());
    for (HexPoint p : grid)
        EXPECT_NE(std::find(left.begin(), left.end(), HexPoint{MirroredX(p.x, 44, 450), p.y}), left.end()) << p.x << ", " << p.y;
}

}  // namespace
}  // namespace spriteloom::imaging
