// Encoding type 2 (rivers, roads, fog of war) and back: the record holds the whole rows of the
// frame from the top to the bottom of its opaque box, unprepared. Widths that are not whole
// blocks of 32 pixels are refused.

#include "EncodeRoundTrip.h"
#include "encoders/ConverFileBMPtoPCX2.h"

namespace {
spriteloom::imaging::IndexedImage AsItIs(const spriteloom::imaging::IndexedImage& frame,
                                         const spriteloom::encoders::FrameOptions&) {
    return frame;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzFrame frame = fuzzing::MakeFrame(data, size, {.widthStep = 32, .maxWidth = 256, .maxHeight = 100});
    fuzzing::CheckRoundTrip(2, frame, spriteloom::encoders::ConverFileBMPtoPCX2Into, AsItIs);

    fuzzing::FuzzFrame odd = fuzzing::MakeFrame(data, size, {.widthStep = 1, .maxWidth = 100, .maxHeight = 4});
    if (odd.image.width % 32 != 0) {
        bool refused = false;
        try {
            spriteloom::PageBuffer record;
            spriteloom::encoders::ConverFileBMPtoPCX2Into(odd.image, odd.options, record);
        } catch (const spriteloom::encoders::FrameRefused&) {
            refused = true;
        }
        FUZZ_CHECK(refused);
    }
    return 0;
}
