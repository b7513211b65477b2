#pragma once

#include "imaging/IndexedImage.h"

namespace spriteloom::imaging {

// The fixed-size crop: keeps the top-left `width` x `height` of the picture, dropping rows at
// the bottom and columns at the right. A larger size pads the picture with index 0 at the right
// and at the bottom, keeping the same top-left anchor. Sizes below 0 count as 0. Done in place:
// the picture keeps its storage (and its palette), which grows only for a larger size.
void SizePicture(IndexedImage& image, int width, int height);

}  // namespace spriteloom::imaging
