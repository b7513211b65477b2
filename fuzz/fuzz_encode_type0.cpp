// Encoding type 0 (terrain tiles, 32 x 32 only) and back: the record holds the tile unchanged.

#include "EncodeRoundTrip.h"
#include "encoders/ConverFileBMPtoPCX0.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzFrame frame = fuzzing::MakeFrame(data, size, {.fixed32 = true});
    fuzzing::CheckRoundTrip(0, frame, spriteloom::encoders::ConverFileBMPtoPCX0Into, {});
    // Any other size is refused.
    fuzzing::FuzzFrame other = fuzzing::MakeFrame(data, size, {.maxWidth = 40, .maxHeight = 40});
    if (other.image.width != 32 || other.image.height != 32) {
        bool refused = false;
        try {
            spriteloom::PageBuffer record;
            spriteloom::encoders::ConverFileBMPtoPCX0Into(other.image, other.options, record);
        } catch (const spriteloom::encoders::FrameRefused&) {
            refused = true;
        }
        FUZZ_CHECK(refused);
    }
    return 0;
}
