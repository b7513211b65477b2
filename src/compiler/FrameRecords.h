#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "compiler/FrameEncoder.h"
#include "compiler/HeldFrameFile.h"
#include "encoders/FrameOptions.h"
#include "imaging/FrameFile.h"
#include "imaging/IndexedImage.h"
#include "model/FrameList.h"

namespace spriteloom::compiler {

// What the fixed-size crop of encodings 1 and 3 cut away from a frame: whether it cut a part
// of the picture (imaging::CropCutsPicture), and the picture's size.
struct CropCut {
    bool cut = false;
    int width = 0;
    int height = 0;
};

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
    // Set, when given, to what the fixed-size crop cuts from the frame (each job its own).
    CropCut* crop = nullptr;
    // The partly transparent coloured pixels the alpha threshold decided, when given.
    std::uint64_t* softPixels = nullptr;
    // What reading, preparing and encoding the frame holds at most (FrameWorkBytes); 0 for a
    // small frame that needs no counting.
    std::uint64_t workBytes = 0;
    // Set, when given, to the rule of a 32-bit BI_RGB BMP's fourth byte.
    imaging::FourthByte* fourthByte = nullptr;
    // Where in `path` the picture is (a DEF frame, flips).
    model::FrameSource source;
    // The frame file held open by the plan, read instead of opening `path` again, when given.
    std::shared_ptr<HeldFrameFile> held;
};

// The frames a pool of threads works on at one time hold at most this much together, beyond a
// frame larger than it, which is worked on alone. A thread keeps no more than
// kKeptFrameBuffer of each of its buffers from one frame to the next.
inline constexpr std::uint64_t kFramesInFlightBytes = std::uint64_t{1} << 30;
inline constexpr std::size_t kKeptFrameBuffer = std::size_t{2} << 20;

// What a frame of this head holds while it is read, prepared and encoded, at most: the bytes
// read, the picture (four bytes a pixel more for a true-colour one) and the work and record of
// its encoding over its picture or the fixed-size canvas, whichever is larger. A frame whose
// head is not known counts as the largest a frame can be.
std::uint64_t FrameWorkBytes(const std::optional<imaging::FrameHead>& head, const encoders::FrameOptions& options);
// The same for a picture already in memory (the plan's first frame): its copy and its encoding.
std::uint64_t FrameWorkBytes(const imaging::IndexedImage& picture, const encoders::FrameOptions& options);

// The number of threads a run uses for `frames` frames of about `framePixels` pixels each (the
// largest) and `averagePixels` on average when asked for `jobs` (0: four, or the processors the
// process may run on when they are fewer; fewer for very large frames, whose threads would spend
// their time waiting for memory rather than working; one for frames of fewer than
// kFewPixels on average, which take less time to read and encode than threads cost in handing
// them out and in the system's bookkeeping of files shared by threads): at least 1, never more
// than there are frames.
inline constexpr std::uint64_t kFewPixels = 4096;
int WorkerCount(int jobs, std::size_t frames, std::uint64_t framePixels = 0, std::uint64_t averagePixels = 0);

// How many frames the threads of a run may be ahead of the record given back, for frames of
// about `framePixels` pixels: the records done and waiting are what a run holds in memory, so
// fewer for very large frames.
std::size_t FrameWindow(int threads, std::uint64_t framePixels = 0);

// Reads every job's frame (one read into a buffer the thread keeps), prepares and encodes it on
// `threads` threads (1: on the calling thread alone), at most FrameWindow frames ahead of the
// one taken and, beyond the frame taken next, no more frames under way than kFramesInFlightBytes
// of their workBytes allow, and hands the records to `take` on the calling thread, in job order; the
// bytes never depend on the thread count. `take(k, record)` may keep the bytes only for the
// call. Memory depends on the threads, the window and the budget, not on the number of frames.
//
// `beforeFrame(k)` is called on the calling thread, in order, before the record of job k is
// waited for; the caller moves its gauge there. The first frame in order that fails ends the run
// with its ToolError, after the records before it have been taken (frames after it are not
// started): I/O failures as the reader raised them, and a frame the encoding refuses as
// "Frame N (file): reason" with the path as detail (N the list position). A failure raised by
// `take` ends the run as well.
void EncodeFrameRecords(const std::vector<FrameJob>& jobs, int encodingType, const FrameEncoder& encoder, int threads,
                        const std::function<void(std::size_t)>& beforeFrame,
                        const std::function<void(std::size_t, std::span<const std::uint8_t>)>& take);

// One plan's frames in a run of several (EncodeFrameRuns).
struct FrameRun {
    const std::vector<FrameJob>* jobs = nullptr;  // at least one
    int encodingType = 1;
};

// What the calling thread does with the records of a run of several plans. Each is called on
// the calling thread; `beforeFrame` and `take` may raise, which fails their run.
struct FrameRunCalls {
    std::function<void(std::size_t run, std::size_t k)> beforeFrame;  // before record k of the run is waited for
    std::function<void(std::size_t run, std::size_t k, std::span<const std::uint8_t>)> take;
    // Once per run, in run order: after its last record was taken (no failure), or at its first
    // failure (a frame's, or one raised by beforeFrame, take or flush). Must not raise.
    std::function<void(std::size_t run, std::exception_ptr failure)> ended;
    // When given, the bytes handed to `take` stay in their buffer, untouched, until `flush(run)`,
    // which writes the records taken since the last flush (gathered, without a copy). It is
    // called when `full(run)` says enough is held, when the records held would fill half the
    // window, and after a run's last record. Without them a record's bytes last for its `take`.
    std::function<bool(std::size_t run)> full{};
    std::function<void(std::size_t run)> flush{};
};

// Several runs' jobs on one pool of `threads` threads: run after run, each in job order, the
// threads at most FrameWindow frames ahead of the record given back, so that they go on into
// the next run's frames while a run's last records are taken; the records of each run are the
// same bytes as EncodeFrameRecords gives it alone. A run that fails does not stop the others:
// its frames after the failed one are not started (nor waited for), and the next run goes on.
void EncodeFrameRuns(const std::vector<FrameRun>& runs, const FrameEncoder& encoder, int threads,
                     const FrameRunCalls& calls);

// The same, the records returned in job order, every one held in memory (a few frames, such as
// one group shown before it is compiled).
std::vector<std::vector<std::uint8_t>> EncodeFrameRecords(const std::vector<FrameJob>& jobs, int encodingType,
                                                          const FrameEncoder& encoder, int threads,
                                                          const std::function<void(std::size_t)>& beforeFrame);

}  // namespace spriteloom::compiler
