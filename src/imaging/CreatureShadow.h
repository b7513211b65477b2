#pragma once

#include "imaging/IndexedImage.h"

namespace spriteloom::imaging {

// The creature shadow and the light border, drawn in place on a type-1 frame.
//
// Rows are counted from the bottom of the picture here (row r is image row height - 1 - r),
// columns from the left. Only cells in rows 1 and up and columns 2 and up act as sources or
// centres.
//
// Shadow (`shadow`): the lowest row with a figure pixel becomes the shadow row A; it keeps pace
// with the scan for four rows, then rises by one after every row whose number is a multiple of
// 3. Every non-transparent pixel marks the cell straight below it in row A with index 4 where
// that cell is transparent. The picture changes as the scan goes, so fresh index-4 cells are
// sources too. A and the step count are 16-bit counters.
//
// Light border (`lightBorder`): every pixel other than 0, 4 and 5 sets its left, right, lower
// and upper neighbours (in that order, where they lie inside the picture) to 5 when they hold
// an index below 5; again in place, in scan order.
//
// The shadow is drawn first. A picture narrower than 3 pixels or lower than 2 rows is left as
// it is.
void showdowCreture(IndexedImage& image, bool shadow, bool lightBorder);

}  // namespace spriteloom::imaging
