#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "compiler/FrameEncoder.h"
#include "encoders/FrameOptions.h"
#include "imaging/FrameFile.h"
#include "imaging/IndexedImage.h"

namespace spriteloom::compiler {

// One frame of a run: the file to read and the options for its encoder (with its own mark and
// list position). A frame already read (the first, read whole by the plan) is given as `image`
// and not read again.
struct FrameJob {
    std::filesystem::path path;
    encoders::FrameOptions options;
    std::shared_ptr<const imaging::IndexedImage> image;
    // How a true-colour frame is put onto the DEF's palette (none: the palette is empty and
    // colours are refused); the pixels that took the nearest colour are counted into
    // `nearestPixels` when it is given (each job its own counter).
    const imaging::ColourMapping* colours = nullptr;
    std::uint64_t* nearestPixels = nullptr;
};

// The number of threads a run uses for `frames` frames when asked for `jobs` (0: the
// hardware's thread count): at least 1, never more than there are frames.
int WorkerCount(int jobs, std::size_t frames);

// Reads every job's frame and encodes it on `threads` threads (1: on the calling thread alone),
// returning the records in job order; the bytes never depend on the thread count. Each thread
// holds one decoded frame at a time, so memory grows with the records only.
//
// `beforeFrame(k)` is called on the calling thread, in order, before the record of job k is
// taken; the caller moves its gauge there. The first frame in order that fails ends the run
// with its ToolError (frames after it are not started, those before it are finished): I/O
// failures as the reader raised them, and a frame the encoding refuses as
// "Frame N (file): reason" with the path as detail (N the list position).
std::vector<std::vector<std::uint8_t>> EncodeFrameRecords(const std::vector<FrameJob>& jobs, int encodingType,
                                                          const FrameEncoder& encoder, int threads,
                                                          const std::function<void(std::size_t)>& beforeFrame);

}  // namespace spriteloom::compiler
