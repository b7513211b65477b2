// Encoding type 1 (buttons, backgrounds, creatures) and back: the record holds the opaque box of
// the prepared frame (shadow, light border, fixed size) on the first frame's canvas. The input
// read as one row gives the same bytes from every row coder as from the plain byte loop, and,
// coded with runs of any index, the same pixels as the engine reads them in no more bytes.

#include <vector>

#include "EncodeRoundTrip.h"
#include "FuzzCheck.h"
#include "encoders/CompactRuns.h"
#include "encoders/ConverFileBMPtoPCX1.h"

namespace {

// The row as the engine reads type-1 segments: 255 raw, any other code a run of that index.
std::vector<std::uint8_t> EngineRow(const std::vector<std::uint8_t>& coded, std::size_t width) {
    std::vector<std::uint8_t> row;
    for (std::size_t at = 0; row.size() < width && at + 1 < coded.size();) {
        const std::size_t n = std::size_t{coded[at + 1]} + 1;
        if (coded[at] == 255) {
            FUZZ_CHECK(at + 2 + n <= coded.size());
            row.insert(row.end(), coded.begin() + static_cast<std::ptrdiff_t>(at + 2),
                       coded.begin() + static_cast<std::ptrdiff_t>(at + 2 + n));
            at += 2 + n;
        } else {
            row.insert(row.end(), n, coded[at]);
            at += 2;
        }
    }
    return row;
}

}  // namespace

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

    coded.resize(MaxType1RowBytes(size));
    coded.resize(CodeType1RowCompact(row, coded.data()));
    FUZZ_CHECK(coded.size() <= expected.size());
    FUZZ_CHECK(EngineRow(coded, size) == row);

    fuzzing::FuzzFrame frame = fuzzing::MakeFrame(data, size, {.widthStep = 1, .maxWidth = 300, .maxHeight = 100});
    fuzzing::CheckRoundTrip(1, frame, ConverFileBMPtoPCX1Into, PrepareType1Frame);
    frame.options.runs = RunCoding::Any;
    fuzzing::CheckRoundTrip(1, frame, ConverFileBMPtoPCX1Into, PrepareType1Frame);
    return 0;
}
