#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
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

// Which file a name stands for, its links followed: two names of one identity are one file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names; nothing when there is none or it cannot be looked at.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

namespace file_io {
// Asks the system to back the whole huge pages (2 MiB) inside a large buffer that is not yet
// written with huge pages, where it has them (Linux); elsewhere nothing.
void AdviseHugePages(void* data, std::size_t bytes) noexcept;
// Grows the process's table of open files to room for 1,024 (or what the system lets it open,
// when less), to be called while the process has one thread. Linux grows the table as more files
// are open at once, at 64, 128, 256 and 512; in a process of several threads each growth first
// waits for a grace period of the kernel's (tens of ms), with one thread it costs nothing. The
// command line does it before its first thread (RemoveOnSignals); elsewhere nothing. Called
// again, it makes room by the limit as it stands then.
void ReserveOpenFiles() noexcept;
// How many files the process may hold open at one time for reading them later (the plan of a
// compile keeps its frame files open from their heads to their pixels): where ReserveOpenFiles
// made room, that room but 128 files for everything else; none otherwise, so that no compile
// grows the table of a process that already has threads.
std::size_t HoldableOpenFiles() noexcept;
}  // namespace file_io

// A byte buffer kept for many files in turn (one per thread of a compile): its storage starts
// on a page boundary, since reads into a buffer a few bytes past one run several times slower,
// and it is never zero-filled, so that pages not written are never touched; a large one lies on
// huge pages where the system has them (file_io::AdviseHugePages). It only grows.
class PageBuffer {
public:
    static constexpr std::size_t kPage = 4096;

    PageBuffer() = default;
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    std::uint8_t* data() noexcept { return data_; }
    const std::uint8_t* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }
    std::span<const std::uint8_t> bytes() const noexcept { return {data_, size_}; }

    // Room for at least `capacity` bytes; the bytes held stay.
    void Reserve(std::size_t capacity);
    // Room for at least `capacity` bytes, the bytes held given up: size() becomes 0, nothing is
    // copied.
    void ReserveEmpty(std::size_t capacity);
    // Sets the size, growing the room when needed; bytes past the old size are not set.
    void Resize(std::size_t size);
    void Clear() noexcept { size_ = 0; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// A file open for reading, refused as ReadWholeFile refuses it (anything but a regular file, at
// once). Failures raise ToolError with the tool's I/O text and the path.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // The size when the file was opened.
    std::uint64_t size() const noexcept { return size_; }
    // The file's identity (IdentityOf) as it was opened, where the system gives it with the
    // open (Linux); nothing elsewhere.
    const std::optional<FileIdentity>& identity() const noexcept { return identity_; }
    // Reads `count` bytes from `offset` into `into`; fewer only where the file ends.
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count);

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::optional<FileIdentity> identity_;
};

// Writes a file so that it is either wholly replaced or left as it was: the bytes go to a
// temporary file beside the target, which is synced and renamed over the target on Commit().
// Destroying the writer without Commit() removes the temporary file. A target that is a
// symbolic link is written through: the file the link names is replaced and the link stays as
// it is. Only a regular file or a new name is written: an existing file that may not be written
// (read-only), a folder, a device, a FIFO or a socket is refused ("File access denied"), never
// replaced. When a signal ends the process meanwhile (see RemoveOnSignals), the temporary file
// is removed.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Appends at the end of what has been written (or skipped).
    void Write(std::span<const std::uint8_t> bytes);
    void Write(const std::string& text);
    // Appends the parts one after the other, in as few calls as the system allows.
    void Write(std::span<const std::span<const std::uint8_t>> parts);
    // Leaves `count` bytes at the end to be written later with WriteAt (a head whose fields
    // are known only once the rest is written).
    void Skip(std::uint64_t count);
    // Writes at `offset`, which lies before the end; the end stays where it is.
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Syncs the file, closes it and renames it over the target. The file's pages are handed to
    // the disk as it grows (every few MiB), so that the final sync waits for little.
    void Commit();

    const std::filesystem::path& target() const noexcept { return target_; }

private:
    void Discard() noexcept;
    void Appended(std::uint64_t bytes);

    std::filesystem::path target_;   // the name as given, for messages
    std::filesystem::path written_;  // the file replaced: the target with its links followed
    std::filesystem::path temp_;
    RemovedOnSignal tempOnSignal_;  // the temporary file goes when a signal ends the process
    int fd_ = -1;
    std::uint64_t end_ = 0;          // where Write appends
    std::uint64_t writtenBack_ = 0;  // what has been handed to the disk so far
};

void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

}  // namespace spriteloom
