/*
 * Plain rectangle arithmetic for opening one window next to another: FitBeside settles a size,
 * which PlaceBeside can turn into a position.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

namespace spriteloom::app {

QPoint PlaceBeside(const QRect& anchor, const QSize& size, const QRect& screen) {
    const int roomRight = screen.right() - anchor.right();
    const int roomLeft = anchor.left() - screen.left();
    int x;
    if (roomRight >= size.width()) {
        x = anchor.right() + 1;
    } else if (roomLeft >= size.width()) {
        x = anchor.left() - size.width();
    } else if (roomRight >= roomLeft) {
        // QRect::right() is the last column inside, hence the + 1: a screen from 0 to 1919 and a
        // width of 800 give x = 1120.
        x = screen.right() + 1 - size.width();
    } else {
        x = screen.left();
    }
    // The left and top limits win, so a window larger than the screen keeps its top left corner
    // visible.
    x = std::max(screen.left(), x);
    const int y = std::max(screen.top(), std::min(anchor.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

QSize FitBeside(const QRect& anchor, const QSize& wanted, int narrowest, const QRect& screen) {
    const int room = std::max(screen.right() - anchor.right(), anchor.left() - screen.left());
    int width = std::min(wanted.width(), std::max(room, narrowest));
    width = std::min(width, screen.width());
    const int height = std::min(wanted.height(), screen.height());
    return {width, height};
}

}  // namespace spriteloom::app
