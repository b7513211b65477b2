// Encoding type 1 (buttons, backgrounds, creatures) and back: the record holds the opaque box of
// the prepared frame (shadow, light border, fixed size) on the first frame's canvas. The input
// read as one row gives the same bytes from every row coder as from the plain byte loop.

#include <vector>

#include "EncodeRoundTrip.h"
#include "FuzzCheck.h"
#include "encoders/ConverFileBMPtoPCX1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace spriteloom::encoders;
    const std::vector<std::uint8_t> row(data, data + size);
    std::vector<std::uint8_t> expected(MaxType1RowBytes(size)), coded(MaxType1RowBytes(size));
    expected.resize(CodeType1RowByteByByte(row, expected.data()));
    for (RowCoder coder : {RowCoder::Plain, RowCoder::Sse2, RowCoder::Avx2}) {
        if (!RowCoderAvailable(coder)) continue;
        coded.resize(MaxType1RowBytes(size));
        coded.resize(CodeType1RowWith(coder, row, coded.data()));
        FUZZ_CHECK(coded == expected);
    }

    fuzzing::FuzzFrame frame = fuzzing::MakeFrame(data, size, {.widthStep = 1, .maxWidth = 300, .maxHeight = 100});
    fuzzing::CheckRoundTrip(1, frame, ConverFileBMPtoPCX1Into, PrepareType1Frame);
    return 0;
}
