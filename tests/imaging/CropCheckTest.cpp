#include "imaging/CropCheck.h"

#include <gtest/gtest.h>

namespace spriteloom::imaging {
namespace {

TEST(CropCheck, OnlyOpaquePixelsInTheCutPartCount) {
    // A 452 x 400 frame whose figure stands inside the first 450 columns, its 2 last columns
    // transparent, and a pixel to put where the cases say.
    struct Case {
        const char* what;
        int x, y;  // the extra pixel; -1 for none
        int width, height;
        bool cut;
    };
    const Case cases[] = {
        {"452 to 450 over a transparent edge", -1, -1, 450, 400, false},
        {"a pixel in the columns cut away", 451, 10, 450, 400, true},
        {"a pixel in the rows cut away", 5, 399, 450, 399, true},
        {"the last column kept", 449, 0, 450, 400, false},
        {"a larger size pads and cuts nothing", 451, 399, 500, 500, false},
        {"an old 64 x 64 over a 450 x 400 figure", -1, -1, 64, 64, true},
        {"a size below 0 cuts everything", -1, -1, -5, 400, true},
    };
    for (const Case& c : cases) {
        IndexedImage image(452, 400);
        for (int y = 100; y < 300; ++y)
            for (int x = 100; x < 400; ++x) image.at(x, y) = 7;
        if (c.x >= 0) image.at(c.x, c.y) = 1;
        EXPECT_EQ(CropCutsPicture(image, c.width, c.height), c.cut) << c.what;
    }
    EXPECT_FALSE(CropCutsPicture(IndexedImage(10, 10), 0, 0)) << "nothing opaque to cut";
}

}  // namespace
}  // namespace spriteloom::imaging
