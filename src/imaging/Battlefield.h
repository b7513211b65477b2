#pragma once

#include <array>
#include <vector>

namespace spriteloom::imaging {

// Where the game's engine stands a creature on the battlefield's hex grid, in the pixels of a
// creature DEF's canvas. The hexes stand point up; a creature facing left is its picture
// mirrored, and so is everything here.
struct BattlefieldFacts {
    static constexpr int canvasWidth = 450;
    static constexpr int canvasHeight = 400;
    static constexpr int columnStep = 44;   // from one hex to the next in a row
    static constexpr int rowStep = 42;      // from one row to the next
    static constexpr int oddRowShift = 22;  // every other row stands this much to the right
    static constexpr int hexWidth = 44;
    // The hex's height, its points included: the rows overlap by the height of a point
    // (hexHeight - rowStep), so that the grid closes.
    static constexpr int hexHeight = 52;
    // The top-left corner of the hex a creature facing right stands on.
    static constexpr int standX = 174;
    static constexpr int standY = 225;
    // A two-hex creature facing right is drawn one column further left, so that it covers the
    // hex at (standX, standY) and the next one to its right.
    static constexpr int twoHexShift = 44;
};

struct HexPoint {
    int x = 0;
    int y = 0;
    bool operator==(const HexPoint&) const = default;
};

// The top-left corners (of the hexes' bounding boxes) of the hexes a creature covers: one or
// two, facing right or (mirrored) left, in canvas pixels of a canvas `canvasWidth` wide.
std::vector<HexPoint> CreatureHexes(bool twoHexes, bool facingLeft,
                                    int canvasWidth = BattlefieldFacts::canvasWidth);

// The six corners of the hex whose bounding box has its top-left corner at `topLeft`,
// clockwise from the top point.
std::array<HexPoint, 6> HexCorners(HexPoint topLeft);

// The top-left corners of the grid's hexes that touch a `width` x `height` canvas, the grid
// laid as the creature's hexes lie in it (facing right or left).
std::vector<HexPoint> GridHexes(int width, int height, bool facingLeft);

// `x` of a picture `width` wide, mirrored: what stands at x shows at width - 1 - x; a box of
// `boxWidth` starting at x starts at width - x - boxWidth.
constexpr int MirroredX(int x, int boxWidth, int width) { return width - x - boxWidth; }

}  // namespace spriteloom::imaging
