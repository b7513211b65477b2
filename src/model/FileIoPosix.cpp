// FileIo's system calls on Linux (FileIoSystem.h) and the atomic writer over them: open
// without blocking, pread and pwritev, sync_file_range while a file grows, fsync and rename.
#include "model/FileIo.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include "model/FileIoSystem.h"
#include "model/ToolError.h"

namespace spriteloom {

namespace file_io {

// After a read that failed: when it failed for want of blocking (the file was opened with
// O_NONBLOCK), reads block from now on and the read is tried again.
namespace {
bool ReadsBlockAgain(int fd) noexcept {
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    return ::fcntl(fd, F_SETFL, 0) == 0;
}
}  // namespace

int OpenForReading(const std::filesystem::path& path, std::uint64_t& size, std::optional<FileIdentity>* identity) {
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
    // O_NONBLOCK does nothing for a regular file on the usual file systems; one that does
    // answer EAGAIN has it cleared then (ReadSome, ReadAt), which saves a call per file.
    size = static_cast<std::uint64_t>(st.st_size);
    if (identity) *identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return fd;
}

std::size_t ReadSome(int fd, std::uint8_t* into, std::size_t count, const std::filesystem::path& path) {
    while (true) {
        const ssize_t n = ::read(fd, into, count);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (ReadsBlockAgain(fd)) continue;
        if (errno != EINTR) throw IoErrorFromErrno(errno, path.string());
    }
}

void CloseFile(int fd) noexcept { ::close(fd); }

int SyncToDisk(int fd) noexcept { return ::fsync(fd) == 0 ? 0 : errno; }

void RemoveFile(const std::filesystem::path& path) noexcept { ::unlink(path.c_str()); }

namespace {
// Buffers this large are put on huge pages where the system has them (transparent huge pages,
// asked for with madvise): a buffer of a large frame then costs one page fault for 2 MiB
// instead of 512.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeFrom = 2 * kHugePage;
}  // namespace

void* AllocatePages(std::size_t bytes) noexcept {
    if (bytes < kHugeFrom) return std::aligned_alloc(PageBuffer::kPage, bytes);
    const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* pages = std::aligned_alloc(kHugePage, whole);
    if (pages != nullptr) AdviseHugePages(pages, whole);
    return pages;
}

namespace {

// The room ReserveOpenFiles made in the table of open files; 0 before.
std::atomic<std::size_t> reservedFiles{0};

}  // namespace

void ReserveOpenFiles() noexcept {
    constexpr std::size_t kRoom = 1024;
    constexpr std::size_t kKept = 128;  // for everything but the frame files held
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const std::size_t room = limit.rlim_cur == RLIM_INFINITY ? kRoom : std::min<std::size_t>(kRoom, limit.rlim_cur);
    if (room <= 2 * kKept) return;
    // A descriptor numbered room - 1 (or the lowest free one above it) grows the table at once;
    // both are closed again, the table stays.
    const int any = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (any < 0) return;
    const int high = ::fcntl(any, F_DUPFD_CLOEXEC, static_cast<int>(room - 1));
    ::close(any);
    if (high < 0) return;
    ::close(high);
    reservedFiles.store(room - kKept);
}

std::size_t HoldableOpenFiles() noexcept { return reservedFiles.load(); }

void AdviseHugePages(void* data, std::size_t bytes) noexcept {
#if defined(MADV_HUGEPAGE)
    // Only the whole huge pages inside the range.
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) / kHugePage * kHugePage;
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) / kHugePage * kHugePage;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void FreePages(void* pages) noexcept { std::free(pages); }

}  // namespace file_io

namespace {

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

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, into + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR || file_io::ReadsBlockAgain(fd_)) continue;
            throw IoErrorFromErrno(errno, path_);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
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
    // A link of /proc (/dev/stdout, /proc/self/fd/1) names a pipe or socket as "pipe:[N]",
    // which is no path: only the system's own following finds what it stands for.
    if (::stat(written_.c_str(), &st) != 0 && ::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISDIR(st.st_mode)) {
        const char* kind = S_ISFIFO(st.st_mode) ? "a pipe" : S_ISSOCK(st.st_mode) ? "a socket" : "a device";
        throw ToolError(IoErrorText(5) + " (" + kind +
                            ", which cannot take a file written beside its name and renamed over it; name a file)",
                        target_.string());
    }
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

void AtomicFileWriter::Commit() {
    if (fd_ < 0) throw ToolError(IoErrorText(103), target_.string());
    // A file that cannot be synced (EINVAL: a file system without it) has nothing to wait for.
    if (const int e = file_io::syncFile.load()(fd_); e != 0 && e != EINVAL) {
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

}  // namespace spriteloom
