#include "support/RecordBytes.h"

#include "encoders/ConverFileBMPtoPCX0.h"
#include "encoders/ConverFileBMPtoPCX1.h"
#include "encoders/ConverFileBMPtoPCX2.h"
#include "encoders/ConverFileBMPtoPCX3.h"
#include "model/FileIo.h"

namespace spriteloom::encoders {

namespace {

std::vector<std::uint8_t> Bytes(const PageBuffer& record) { return {record.data(), record.data() + record.size()}; }

}  // namespace

std::vector<std::uint8_t> ConverFileBMPtoPCX0(const imaging::IndexedImage& frame, const FrameOptions& options) {
    PageBuffer record;
    ConverFileBMPtoPCX0Into(frame, options, record);
    return Bytes(record);
}

std::vector<std::uint8_t> ConverFileBMPtoPCX1(const imaging::IndexedImage& frame, const FrameOptions& options) {
    imaging::IndexedImage picture = frame;
    PageBuffer record;
    ConverFileBMPtoPCX1Into(picture, options, record);
    return Bytes(record);
}

std::vector<std::uint8_t> ConverFileBMPtoPCX2(const imaging::IndexedImage& frame, const FrameOptions& options) {
    PageBuffer record;
    ConverFileBMPtoPCX2Into(frame, options, record);
    return Bytes(record);
}

std::vector<std::uint8_t> ConverFileBMPtoPCX3(const imaging::IndexedImage& frame, const FrameOptions& options) {
    imaging::IndexedImage picture = frame;
    PageBuffer record;
    ConverFileBMPtoPCX3Into(picture, options, record);
    return Bytes(record);
}

}  // namespace spriteloom::encoders
