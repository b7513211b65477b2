#include "imaging/Battlefield.h"

namespace spriteloom::imaging {

namespace {
using F = BattlefieldFacts;

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

std::vector<HexPoint> CreatureHexes(bool twoHexes, bool facingLeft, int canvasWidth) {
    std::vector<HexPoint> hexes{{F::standX, F::standY}};
    if (twoHexes) hexes.push_back({F::standX + F::twoHexShift, F::standY});
    if (facingLeft) {
        for (HexPoint& h : hexes) h.x = MirroredX(h.x, F::hexWidth, canvasWidth);
    }
    return hexes;
}

std::array<HexPoint, 6> HexCorners(HexPoint p) {
    const int point = F::hexHeight - F::rowStep;  // the height of the top and bottom points
    const int half = F::hexWidth / 2;
    return {{{p.x + half, p.y},
             {p.x + F::hexWidth, p.y + point},
             {p.x + F::hexWidth, p.y + F::hexHeight - point},
             {p.x + half, p.y + F::hexHeight},
             {p.x, p.y + F::hexHeight - point},
             {p.x, p.y + point}}};
}

std::vector<HexPoint> GridHexes(int width, int height, bool facingLeft) {
    // The grid through the standing hex: its row is row 0, the rows above and below it
    // alternately shifted by half a hex. Mirrored, the standing hex sits at the mirrored place
    // and the shifts go the other way.
    const HexPoint stand = CreatureHexes(false, facingLeft, width).front();
    const int shift = facingLeft ? -F::oddRowShift : F::oddRowShift;
    std::vector<HexPoint> hexes;
    const int firstRow = FloorDiv(-F::hexHeight - stand.y, F::rowStep);
    const int lastRow = FloorDiv(height - stand.y, F::rowStep);
    for (int r = firstRow; r <= lastRow; ++r) {
        const int y = stand.y + r * F::rowStep;
        if (y + F::hexHeight <= 0 || y >= height) continue;
        const int x0 = stand.x + ((r % 2 != 0) ? shift : 0);
        const int firstColumn = FloorDiv(-F::hexWidth - x0, F::columnStep);
        const int lastColumn = FloorDiv(width - x0, F::columnStep);
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const int x = x0 + c * F::columnStep;
            if (x + F::hexWidth <= 0 || x >= width) continue;
            hexes.push_back({x, y});
        }
    }
    return hexes;
}

}  // namespace spriteloom::imaging
