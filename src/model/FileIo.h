#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "model/RemovedOnSignal.h"

namespace spriteloom {

// Reads a whole file, opened for reading only. Only a regular file is read: a folder, a FIFO, a
// socket or a device is refused at once ("File access denied"), never waited on. Failures raise
// ToolError with the tool's I/O text and the path.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);

// Reads at most `count` bytes from the start of a file (fewer when the file is shorter).
std::vector<std::uint8_t> ReadFilePrefix(const std::filesystem::path& path, std::size_t count);

// Writes a file so that it is either wholly replaced or left as it was: the bytes go to a
// temporary file beside the target, which is renamed over the target on Commit(). Destroying
// the writer without Commit() removes the temporary file. A target that is a symbolic link is
// written through: the file the link names is replaced and the link stays as it is. An existing
// file that may not be written (read-only) is refused ("File access denied"), not replaced.
// When a signal ends the process meanwhile (see RemoveOnSignals), the temporary file is removed.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    void Write(const std::string& text);
    void Commit();

    const std::filesystem::path& target() const noexcept { return target_; }

private:
    void Discard() noexcept;

    std::filesystem::path target_;   // the name as given, for messages
    std::filesystem::path written_;  // the file replaced: the target with its links followed
    std::filesystem::path temp_;
    RemovedOnSignal tempOnSignal_;  // the temporary file goes when a signal ends the process
    int fd_ = -1;
};

void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

}  // namespace spriteloom
