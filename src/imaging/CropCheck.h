#pragma once

#include "imaging/IndexedImage.h"

namespace spriteloom::imaging {

// Whether the fixed-size crop (SizePicture with `width` x `height`) cuts away a part of the
// picture: a pixel that is not transparent (index 0) in the columns from `width` on or the rows
// from `height` on. A crop of a transparent edge cuts nothing; sizes below 0 count as 0.
bool CropCutsPicture(const IndexedImage& image, int width, int height);

}  // namespace spriteloom::imaging
