#include "compiler/FrameRecords.h"

#include <string>

#include "compiler/FrameNames.h"
#include "imaging/BmpFile.h"

namespace spriteloom::compiler {

namespace {

std::vector<std::uint8_t> EncodeOne(const FrameJob& job, int encodingType, const FrameEncoder& encoder) {
    const imaging::IndexedImage frame = imaging::ReadBmpFrame(job.path);
    try {
        return encoder(encodingType, frame, job.options);
    } catch (const encoders::FrameRefused& refused) {
        throw ToolError("Frame " + std::to_string(job.options.listPosition) + " (" +
                            FileNamePart(job.path.string()) + "): " + refused.text(),
                        job.path.string());
    }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> EncodeFrameRecords(const std::vector<FrameJob>& jobs, int encodingType,
                                                          const FrameEncoder& encoder,
                                                          const std::function<void(std::size_t)>& beforeFrame) {
    std::vector<std::vector<std::uint8_t>> records;
    records.reserve(jobs.size());
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        beforeFrame(k);
        records.push_back(EncodeOne(jobs[k], encodingType, encoder));
    }
    return records;
}

}  // namespace spriteloom::compiler
