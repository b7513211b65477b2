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

// The size a window that would be `wanted` (its frame) takes when it opens beside `anchor` on
// `screen` (the screen's free area): never larger than the screen, and no wider than the room
// beside the anchor on its roomier side, unless that room is narrower than `narrowest` (then
// as wide as `narrowest` allows, over a part of the anchor).
QSize FitBeside(const QRect& anchor, const QSize& wanted, int narrowest, const QRect& screen);

}  // namespace spriteloom::app
