#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace spriteloom::app {

// Where a window of `size` (its frame) goes so that it hides as little of `anchor` (another
// window's frame) as `screen` allows: beside it on the right, else on the left; where neither
// fits, against the screen edge on the side with more room. Its top is level with the anchor's
// and the whole window stays on the screen.
QPoint PlaceBeside(const QRect& anchor, const QSize& size, const QRect& screen);

}  // namespace spriteloom::app
