#pragma once

#include "imaging/IndexedImage.h"

namespace spriteloom::imaging {

// The map-object shadow: the object's silhouette squashed to two thirds of its height and
// slanted to the left, drawn in index 4 into the transparent pixels of `image`, in place.
//
// Rows r count from 0 at the bottom of the picture (row H - 1 - r of the image). Rows 1 and up
// and columns 2 and up are sources. The lowest source row holding a pixel becomes the shadow
// row A; it rises with the scan for the first rows and then after four of every six rows. A
// source pixel in row r, column c marks (A, c - D) where D = r / 2 - r / 6 (integer division),
// if that pixel is inside the picture and transparent. Marked pixels are sources in turn when
// the scan reaches their row. A, the step count and D are 16-bit counters. Pictures narrower
// than 3 pixels or lower than 2 rows are left as they are.
void showdowObjects(IndexedImage& image);

}  // namespace spriteloom::imaging
