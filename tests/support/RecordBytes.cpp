/*
 * Gives tests a frame's encoded record as a plain byte vector. The four public functions differ
 * only in the encoder they hand to the RecordOf template, which owns the working copy and the
 * output buffer for the length of one call.
 */
#include "support/RecordBytes.h"

#include "encoders/ConverFileBMPtoPCX0.h"
#include "encoders/ConverFileBMPtoPCX1.h"
#include "encoders/ConverFileBMPtoPCX2.h"
#include "encoders/ConverFileBMPtoPCX3.h"
#include "model/FileIo.h"

namespace spriteloom::encoders {

namespace {

// The record `Into` writes of a copy of `frame` (the encoders of types 1 and 3 work on the
// frame in place).
template <auto Into>
std::vector<std::uint8_t> RecordOf(const imaging::IndexedImage& frame, const FrameOptions& options) {
    // The encoder gets this copy by name, so whatever it does to the pixels ends with the call.
    imaging::IndexedImage picture = frame;
    PageBuffer record;
    Into(picture, options, record);
    // The two pointers pick the vector's range constructor, which copies the bytes out before the
    // local buffer is destroyed.
    return {record.data(), record.data() + record.size()};
}

}  // namespace

std::vector<std::uint8_t> ConverFileBMPtoPCX0(const imaging::IndexedImage& frame, const FrameOptions& options) {
    return RecordOf<ConverFileBMPtoPCX0Into>(frame, options);
}

std::vector<std::uint8_t> ConverFileBMPtoPCX1(const imaging::IndexedImage& frame, const FrameOptions& options) {
    return RecordOf<ConverFileBMPtoPCX1Into>(frame, options);
}

std::vector<std::uint8_t> ConverFileBMPtoPCX2(const imaging::IndexedImage& frame, const FrameOptions& options) {
    return RecordOf<ConverFileBMPtoPCX2Into>(frame, options);
}

std::vector<std::uint8_t> ConverFileBMPtoPCX3(const imaging::IndexedImage& frame, const FrameOptions& options) {
    return RecordOf<ConverFileBMPtoPCX3Into>(frame, options);
}

}  // namespace spriteloom::encoders
