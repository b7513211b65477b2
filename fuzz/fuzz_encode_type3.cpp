// Encoding type 3 (adventure-map objects) and back: the record holds the whole rows of the
// prepared frame (map-object shadow, fixed size) from the top to the bottom of its opaque box.
// A prepared width that is not whole blocks of 32 pixels is refused.

#include <cstring>

#include "EncodeRoundTrip.h"
#include "FuzzCheck.h"
#include "encoders/BlockRecord.h"
#include "encoders/ConverFileBMPtoPCX3.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzFrame frame = fuzzing::MakeFrame(data, size, {.widthStep = 32, .maxWidth = 256, .maxHeight = 100});
    fuzzing::CheckRoundTrip(3, frame, spriteloom::encoders::ConverFileBMPtoPCX3Into,
                            spriteloom::encoders::PrepareType3Frame);
    // The block coder gives the byte loop's bytes for every 32 bytes of the input.
    using spriteloom::encoders::BlockPixels;
    using spriteloom::encoders::MaxBlockBytes;
    for (std::size_t at = 0; at + BlockPixels <= size; at += BlockPixels) {
        std::uint8_t block[BlockPixels], coded[MaxBlockBytes], expected[MaxBlockBytes];
        std::memcpy(block, data + at, BlockPixels);
        const std::size_t n = spriteloom::encoders::CodeBlockType3(block, coded);
        FUZZ_CHECK(n == spriteloom::encoders::CodeBlockType3ByteByByte(block, expected));
        FUZZ_CHECK(std::memcmp(coded, expected, n) == 0);
    }
    return 0;
}
