// What FileIo does whatever the system: reading a whole file or its start, the page buffer, and
// the parts of the atomic writer that only keep its account. The system calls are in
// FileIoPosix.cpp and FileIoWindows.cpp (FileIoSystem.h).
#include "model/FileIo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "model/FileIoSystem.h"
#include "model/ToolError.h"

namespace spriteloom {

namespace file_io {
std::atomic<SyncFunction> syncFile{SyncToDisk};
}  // namespace file_io

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) file_io::CloseFile(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads up to `limit` bytes (all of the file when limit is SIZE_MAX).
std::vector<std::uint8_t> ReadUpTo(const std::filesystem::path& path, std::size_t limit) {
    std::uint64_t size = 0;
    Fd fd(file_io::OpenForReading(path, size));
    std::size_t expected = static_cast<std::size_t>(size);
    std::vector<std::uint8_t> bytes;
    bytes.resize(std::min(expected, limit));
    std::size_t got = 0;
    while (true) {
        if (got == bytes.size()) {
            if (bytes.size() >= limit) break;
            // The file may have grown since it was opened; keep reading in chunks.
            bytes.resize(std::min(limit, bytes.size() + 65536));
        }
        const std::size_t n = file_io::ReadSome(fd.get(), bytes.data() + got, bytes.size() - got, path);
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) { return ReadUpTo(path, SIZE_MAX); }

std::vector<std::uint8_t> ReadFilePrefix(const std::filesystem::path& path, std::size_t count) {
    return ReadUpTo(path, count);
}

PageBuffer::~PageBuffer() { file_io::FreePages(data_); }

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
    if (this != &other) {
        file_io::FreePages(data_);
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    return *this;
}

void PageBuffer::Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    // At least half again as much as before, so that a buffer growing frame by frame is moved
    // only a few times; whole pages.
    std::size_t room = std::max(capacity, capacity_ + capacity_ / 2);
    if (room > SIZE_MAX - kPage) throw std::bad_alloc();
    room = (room + kPage - 1) / kPage * kPage;
    void* fresh = file_io::AllocatePages(room);
    if (fresh == nullptr) throw std::bad_alloc();
    if (size_ > 0) std::memcpy(fresh, data_, size_);
    file_io::FreePages(data_);
    data_ = static_cast<std::uint8_t*>(fresh);
    capacity_ = room;
}

void PageBuffer::ReserveEmpty(std::size_t capacity) {
    size_ = 0;
    Reserve(capacity);
}

void PageBuffer::Resize(std::size_t size) {
    Reserve(size);
    size_ = size;
}

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path) : path_(path.string()) {
    fd_ = file_io::OpenForReading(path, size_, &identity_);
}

ReadOnlyFile::~ReadOnlyFile() { file_io::CloseFile(fd_); }

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() noexcept {
    if (fd_ >= 0) {
        file_io::CloseFile(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        file_io::RemoveFile(temp_);
        temp_.clear();
    }
    tempOnSignal_.Release();
}

void AtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
    WriteAt(end_, bytes);
    Appended(bytes.size());
}

void AtomicFileWriter::Write(const std::string& text) {
    Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void AtomicFileWriter::Skip(std::uint64_t count) {
    if (fd_ < 0) throw ToolError(IoErrorText(103), target_.string());
    end_ += count;
}

void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    AtomicFileWriter writer(target);
    writer.Write(bytes);
    writer.Commit();
}

}  // namespace spriteloom
