// Encoding type 1 (buttons, backgrounds, creatures) and back: the record holds the opaque box of
// the prepared frame (shadow, light border, fixed size) on the first frame's canvas.

#include "EncodeRoundTrip.h"
#include "encoders/ConverFileBMPtoPCX1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzFrame frame = fuzzing::MakeFrame(data, size, {.widthStep = 1, .maxWidth = 300, .maxHeight = 100});
    fuzzing::CheckRoundTrip(1, frame, spriteloom::encoders::ConverFileBMPtoPCX1Into,
                            spriteloom::encoders::PrepareType1Frame);
    return 0;
}
