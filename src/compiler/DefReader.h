#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "compiler/DefContainer.h"
#include "encoders/FrameDecoder.h"
#include "imaging/IndexedImage.h"
#include "model/FileIo.h"

namespace spriteloom::compiler {

// One frame as the group block and the head of its record give it. Its pixels are decoded on
// demand (DefReader::Decode), one frame at a time.
struct DefFrame {
    std::string name;              // the frame name's bytes up to the first zero (at most 13)
    std::uint32_t offset = 0;      // of the frame record, from the start of the file
    std::uint32_t recordSize = 0;  // 32 + dataSize
    encoders::FrameRecordHead head;
};

struct DefGroup {
    std::uint32_t id = 0;
    std::uint32_t blockOffset = 0;  // where the group block starts in the file
    std::vector<DefFrame> frames;
};

// What a DEF file holds apart from its pixels: the header, the group blocks and the head of
// every frame record.
struct DefFile {
    std::uint64_t fileSize = 0;
    std::uint32_t defType = 0;
    std::uint32_t width = 0;   // defWidth / defHeight of the header
    std::uint32_t height = 0;
    DefPalette paletteRgb{};                     // as stored: red, green, blue per entry
    imaging::BmpPalette palette{};               // the same turned to BMP order, reserved 0
    std::vector<DefGroup> groups;                // groupCount of them, in file order
    // The first byte after the group blocks: where the frame records begin in a DEF this tool
    // compiled.
    std::uint64_t groupBlocksEnd = 0;

    std::size_t FrameCount() const;
};

// A DEF file open for reading. Opening reads the header, the group blocks and the head of every
// frame record, and checks every count, offset and length against the file and every record's
// data as the decoder would (each record once, however many frames share it, without making its
// pixels); a damaged or cut file raises ToolError naming the group and frame (counted from 1)
// and what is wrong, with the path as the detail (the first failure of the index in list order,
// else the first damaged record). The file is read front to back in pieces; the records of a
// large file whose offsets rise are read and checked on a few threads at once. A frame is kept
// only once its offset leaves room for a record in the file, so that memory follows what the
// file holds and never a count it claims. Afterwards a frame's pixels are read and decoded when
// asked for, one frame at a time, so that memory stays bounded by the index and one frame
// whatever the file holds.
class DefReader {
public:
    // Reads the file piece by piece (opened for reading only; anything but a regular file is
    // refused at once).
    explicit DefReader(const std::filesystem::path& path);
    // Reads `bytes`, which the caller keeps alive as long as the reader; `path` names them in
    // failures.
    DefReader(std::span<const std::uint8_t> bytes, std::string path);
    ~DefReader();
    DefReader(DefReader&&) noexcept;
    DefReader& operator=(DefReader&&) noexcept;

    const DefFile& def() const { return def_; }
    const std::string& path() const { return path_; }

    // The reads below share one buffer: a reader is used by one thread at a time.

    // The frame's whole record (head and data); valid until the next call on this reader.
    std::span<const std::uint8_t> Record(const DefFrame& frame) const;
    // The frame's stored area, in the DEF's palette.
    encoders::DecodedFrame Decode(const DefFrame& frame) const;
    // The frame on a canvas of `width` x `height` (see encoders::DecodeOntoCanvas), in the DEF's
    // palette.
    imaging::IndexedImage Canvas(const DefFrame& frame, std::uint32_t width, std::uint32_t height) const;
    // Where the frame's pixels other than 0 lie (see encoders::FindStoredPixels).
    encoders::StoredPixels StoredPixelsOf(const DefFrame& frame) const;
    // The same on any thread: the record is read into `buffer`, which the caller keeps (one for
    // each thread); the reader itself is only read.
    std::span<const std::uint8_t> Record(const DefFrame& frame, PageBuffer& buffer) const;
    imaging::IndexedImage Canvas(const DefFrame& frame, std::uint32_t width, std::uint32_t height,
                                 PageBuffer& buffer) const;
    // Whether the two frames' records hold the same bytes (compared piece by piece).
    bool SameRecord(const DefFrame& a, const DefFrame& b) const;

    class Source;

private:
    void ReadIndex();

    std::unique_ptr<Source> source_;
    std::string path_;
    DefFile def_;
    mutable PageBuffer buffer_;
};

// Where the runs of frames begin (indices into `offsets`, the frames' record offsets in list
// order) that threads of their own read and check the records of: one run unless the offsets
// rise (each frame a record of its own, in file order) and the records take several MiB, at most
// four, of about the same bytes each. The last entry is the frame count.
std::vector<std::size_t> RecordRuns(const std::vector<std::uint32_t>& offsets);

// Calls run(0) ... run(runs - 1), each but the first on a thread of its own (on this one where
// no thread can be made), and returns when all have returned. `run` must not throw.
void RunOnThreads(std::size_t runs, const std::function<void(std::size_t)>& run);

// Reads a DEF file held in memory as DefReader does, and returns what it holds apart from the
// pixels. Nothing outside `bytes` is read.
DefFile ReadDef(std::span<const std::uint8_t> bytes, const std::string& path);

// The same for a file (opened for reading only).
DefFile ReadDefFile(const std::filesystem::path& path);

}  // namespace spriteloom::compiler
