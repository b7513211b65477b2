#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "imaging/FrameFile.h"
#include "model/FileIo.h"

namespace spriteloom::compiler {

// A plain frame file (a BMP or a PNG) opened by the plan to read its head and held open until
// the pipeline reads its pixels from it, so that a compile opens each frame once, and the file
// whose identity the plan's checks compared is the one read. The process holds no more than
// file_io::HoldableOpenFiles() such files at one time; past that, frames are opened again by
// name when their pixels are read.
class HeldFrameFile {
public:
    // Opens `path` and reads its head; nothing when the process holds `most` such files already
    // (file_io::HoldableOpenFiles(), asked once per plan). Raises the ToolError of the open or of
    // a head the readers refuse (the file is not held then).
    static std::shared_ptr<HeldFrameFile> Open(const std::filesystem::path& path, std::size_t most);

    HeldFrameFile(const HeldFrameFile&) = delete;
    HeldFrameFile& operator=(const HeldFrameFile&) = delete;
    ~HeldFrameFile();

    const imaging::FrameHead& head() const noexcept { return head_; }

    // The first call reads the frame file from the file held, as imaging::ReadFrameFile reads it
    // (the bytes its head says reading takes; a file of up to 1 MiB whole), into `buffer`, whose
    // storage is reused, closes the file and gives true. Any later call gives false: the file is
    // read by name then. Failures raise ToolError with the tool's I/O text and the path.
    bool ReadInto(PageBuffer& buffer, std::span<const std::uint8_t>& bytes);

private:
    HeldFrameFile() = default;
    void Close() noexcept;

    std::unique_ptr<ReadOnlyFile> file_;
    imaging::FrameHead head_;
    std::atomic<bool> taken_{false};
};

}  // namespace spriteloom::compiler
