// Encoding type 3 (adventure-map objects) and back: the record holds the whole rows of the
// prepared frame (map-object shadow, fixed size) from the top to the bottom of its opaque box.
// A prepared width that is not whole blocks of 32 pixels is refused.

#include "EncodeRoundTrip.h"
#include "encoders/ConverFileBMPtoPCX3.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzFrame frame = fuzzing::MakeFrame(data, size, {.widthStep = 32, .maxWidth = 256, .maxHeight = 100});
    fuzzing::CheckRoundTrip(3, frame, spriteloom::encoders::ConverFileBMPtoPCX3Into,
                            spriteloom::encoders::PrepareType3Frame);
    return 0;
}
