#include "model/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

#include "model/ToolError.h"

namespace spriteloom {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Opens a regular file for reading; `size` receives its size.
int OpenForReading(const std::filesystem::path& path, std::uint64_t& size) {
    // Without blocking: a FIFO named as a frame or a project would otherwise wait for a writer
    // for ever. Only regular files are read; a FIFO, a socket or a device (/dev/zero would be
    // read until memory runs out) is no file of the user's.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw IoErrorFromErrno(errno, path.string());
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        throw IoErrorFromErrno(e, path.string());
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IoErrorFromErrno(S_ISDIR(st.st_mode) ? EISDIR : EACCES, path.string());
    }
    // Reads block again as usual; the file was opened with no other status flag to keep.
    ::fcntl(fd, F_SETFL, 0);
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

// Reads up to `limit` bytes (all of the file when limit is SIZE_MAX).
std::vector<std::uint8_t> ReadUpTo(const std::filesystem::path& path, std::size_t limit) {
    std::uint64_t size = 0;
    Fd fd(OpenForReading(path, size));
    std::size_t expected = static_cast<std::size_t>(size);
    std::vector<std::uint8_t> bytes;
    bytes.resize(std::min(expected, limit));
    std::size_t got = 0;
    while (true) {
        if (got == bytes.size()) {
            if (bytes.size() >= limit) break;
            // The file may have grown since fstat; keep reading in chunks.
            bytes.resize(std::min(limit, bytes.size() + 65536));
        }
        ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoErrorFromErrno(errno, path.string());
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::string RandomSuffix() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return std::to_string(::getpid()) + "-" + std::to_string(rd() ^ (counter++ * 2654435761u));
}

// The file a name stands for: a symbolic link is followed (also along a chain, and when the
// file it points to does not exist yet), so that writing replaces the file the link names and
// the link itself stays.
std::filesystem::path FollowLinks(const std::filesystem::path& name) {
    std::filesystem::path p = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec) throw IoErrorFromErrno(ec.value(), name.string());
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    throw IoErrorFromErrno(ELOOP, name.string());
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

PageBuffer::~PageBuffer() { std::free(data_); }

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
    if (this != &other) {
        std::free(data_);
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
    void* fresh = std::aligned_alloc(kPage, room);
    if (fresh == nullptr) throw std::bad_alloc();
    if (size_ > 0) std::memcpy(fresh, data_, size_);
    std::free(data_);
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

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path) : path_(path.string()) { fd_ = OpenForReading(path, size_); }

ReadOnlyFile::~ReadOnlyFile() { ::close(fd_); }

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, into + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoErrorFromErrno(errno, path_);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    return ReadUpTo(path, SIZE_MAX);
}

std::vector<std::uint8_t> ReadFilePrefix(const std::filesystem::path& path, std::size_t count) {
    return ReadUpTo(path, count);
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target)
    : target_(std::move(target)), written_(FollowLinks(target_)) {
    std::filesystem::path dir = written_.parent_path();
    std::string name = written_.filename().string();
    // A new file gets the usual permissions (0666 less the process's umask, which open applies);
    // a replaced file keeps its own.
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat st {};
    if (::stat(written_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw IoErrorFromErrno(EISDIR, target_.string());
        // A device, a FIFO or a socket is no file of the user's to replace: renaming over
        // /dev/null, say, would take it away from every other program.
        if (!S_ISREG(st.st_mode)) throw IoErrorFromErrno(EACCES, target_.string());
        // The file is replaced only where it could be written in place: a file made read-only
        // stays, as it would for a plain open for writing.
        if (::access(written_.c_str(), W_OK) != 0) throw IoErrorFromErrno(errno, target_.string());
        mode = st.st_mode & 07777;
        keepMode = true;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = dir / ("." + name + "." + RandomSuffix() + ".part");
        // Held for a signal from the moment it exists, and only once the name is ours (O_EXCL),
        // never a file someone else made.
        int e = 0;
        tempOnSignal_ = RemovedOnSignal::Create(temp_, [&] {
            fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            e = errno;
            return fd_ >= 0;
        });
        if (fd_ >= 0) break;
        if (e != EEXIST) {
            temp_.clear();
            throw IoErrorFromErrno(e, target_.string());
        }
    }
    if (fd_ < 0) throw IoErrorFromErrno(EEXIST, target_.string());
    if (keepMode) ::fchmod(fd_, mode);
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    tempOnSignal_.Release();
}

namespace {

// The file's pages are handed to the disk in steps of this size while it is written.
constexpr std::uint64_t kWritebackStep = std::uint64_t{2} << 20;

}  // namespace

void AtomicFileWriter::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) throw ToolError(IoErrorText(103), target_.string());
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::pwrite(fd_, p, left, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            Discard();
            throw IoErrorFromErrno(e, target_.string());
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        left -= static_cast<std::size_t>(n);
    }
}

void AtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
    WriteAt(end_, bytes);
    Appended(bytes.size());
}

void AtomicFileWriter::Write(std::span<const std::span<const std::uint8_t>> parts) {
    if (fd_ < 0) throw ToolError(IoErrorText(103), target_.string());
    std::vector<iovec> left;
    left.reserve(parts.size());
    std::uint64_t total = 0;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        left.push_back({const_cast<std::uint8_t*>(part.data()), part.size()});
        total += part.size();
    }
    std::size_t first = 0;  // the first part not wholly written
    std::uint64_t at = end_;
    while (first < left.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
        ssize_t n = ::pwritev(fd_, left.data() + first, count, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            Discard();
            throw IoErrorFromErrno(e, target_.string());
        }
        at += static_cast<std::uint64_t>(n);
        // Past the parts written whole; into the one written in part.
        auto done = static_cast<std::size_t>(n);
        while (first < left.size() && done >= left[first].iov_len) done -= left[first++].iov_len;
        if (done > 0) {
            left[first].iov_base = static_cast<std::uint8_t*>(left[first].iov_base) + done;
            left[first].iov_len -= done;
        }
    }
    Appended(total);
}

void AtomicFileWriter::Appended(std::uint64_t bytes) {
    end_ += bytes;
#if defined(__linux__)
    // Start the writeback of what has piled up, without waiting for it: the disk works while
    // the rest is made, and the sync at the end has little left to do. A file system that
    // cannot do this leaves it all to that sync.
    if (end_ - writtenBack_ >= kWritebackStep) {
        ::sync_file_range(fd_, static_cast<off_t>(writtenBack_), static_cast<off_t>(end_ - writtenBack_),
                          SYNC_FILE_RANGE_WRITE);
        writtenBack_ = end_;
    }
#endif
}

void AtomicFileWriter::Skip(std::uint64_t count) {
    if (fd_ < 0) throw ToolError(IoErrorText(103), target_.string());
    end_ += count;
}

void AtomicFileWriter::Write(const std::string& text) {
    Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void AtomicFileWriter::Commit() {
    if (fd_ < 0) throw ToolError(IoErrorText(103), target_.string());
    if (::fsync(fd_) != 0 && errno != EINVAL) {
        int e = errno;
        Discard();
        throw IoErrorFromErrno(e, target_.string());
    }
    if (::close(fd_) != 0) {
        int e = errno;
        fd_ = -1;
        Discard();
        throw IoErrorFromErrno(e, target_.string());
    }
    fd_ = -1;
    if (::rename(temp_.c_str(), written_.c_str()) != 0) {
        int e = errno;
        Discard();
        throw IoErrorFromErrno(e, target_.string());
    }
    temp_.clear();
    tempOnSignal_.Release();
}

void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    AtomicFileWriter writer(target);
    writer.Write(bytes);
    writer.Commit();
}

}  // namespace spriteloom
