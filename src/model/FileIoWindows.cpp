// The Windows build compiles this file instead of FileIoPosix.cpp: FileIo's system calls
// (FileIoSystem.h) and the atomic writer over the C run-time's wide-path calls (binary mode: no CR LF translation, no stop at
// Ctrl-Z) and MoveFileExW, which replaces an existing file where rename() would refuse.
//
// What differs from Linux: a target that is a symbolic link is replaced itself (links are rare
// on Windows and a program needs a privilege to make one); a replaced file gets the folder's
// permissions rather than its own; a target that another program holds open (the game, an
// editor) cannot be replaced, which is said in so many words.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <random>
#include <thread>

#include "model/FileIo.h"
#include "model/FileIoSystem.h"
#include "model/ToolError.h"

namespace spriteloom {

namespace {

// _read and _write take an unsigned count; this many bytes at most per call.
constexpr std::size_t kChunk = 1u << 30;

// A Win32 error code as the errno value the tool's texts are chosen by.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EACCES;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return EEXIST;
        default: return 0;
    }
}

// `path` as the messages show it (path::string(): UTF-8).
ToolError IoErrorFromWindows(DWORD error, const std::string& path) {
    const int e = ErrnoOf(error);
    if (e != 0) return IoErrorFromErrno(e, path);
    return ToolError("I/O error " + std::to_string(error), path);
}

// True when another program has the file open in a way that keeps it from being replaced.
bool HeldOpenElsewhere(const std::filesystem::path& path) {
    HANDLE h = ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(h);
    return false;
}

std::wstring RandomSuffix() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(rd() ^ (counter++ * 2654435761u));
}

}  // namespace

namespace file_io {

int OpenForReading(const std::filesystem::path& path, std::uint64_t& size, std::optional<FileIdentity>* identity) {
    // The identity is the volume's serial number and the file's index (IdentityOf), which the
    // C run-time's stat does not give.
    if (identity) identity->reset();
    int fd = -1;
    const errno_t e = ::_wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0);
    if (e != 0) throw IoErrorFromErrno(e, path.string());
    // Only regular files are read: a folder does not open, and a device (NUL, CON, COM1) or a
    // pipe is no file of the user's.
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) {
        const int err = errno;
        ::_close(fd);
        throw IoErrorFromErrno(err, path.string());
    }
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        ::_close(fd);
        throw IoErrorFromErrno((st.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : EACCES, path.string());
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

std::size_t ReadSome(int fd, std::uint8_t* into, std::size_t count, const std::filesystem::path& path) {
    const int n = ::_read(fd, into, static_cast<unsigned>(std::min(count, kChunk)));
    if (n < 0) throw IoErrorFromErrno(errno, path.string());
    return static_cast<std::size_t>(n);
}

void CloseFile(int fd) noexcept { ::_close(fd); }

int SyncToDisk(int fd) noexcept { return ::_commit(fd) == 0 ? 0 : errno; }

void RemoveFile(const std::filesystem::path& path) noexcept { ::_wunlink(path.c_str()); }

// _aligned_malloc and _aligned_free: the C run-time of Windows has no aligned_alloc.
void* AllocatePages(std::size_t bytes) noexcept { return ::_aligned_malloc(bytes, PageBuffer::kPage); }

void FreePages(void* pages) noexcept { ::_aligned_free(pages); }

void AdviseHugePages(void*, std::size_t) noexcept {}

void ReserveOpenFiles() noexcept {}

// A file held open here keeps others from renaming or deleting it: none is held.
std::size_t HoldableOpenFiles() noexcept { return 0; }

}  // namespace file_io

// The volume's serial number and the file's index: what device and inode are on Linux.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL known = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    if (!known) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// ReadFile at an offset (Windows has no pread), in chunks below 4 GiB.
std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    std::size_t got = 0;
    while (got < count) {
        OVERLAPPED at{};
        const std::uint64_t where = offset + got;
        at.Offset = static_cast<DWORD>(where);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        const DWORD want = static_cast<DWORD>(std::min(count - got, kChunk));
        DWORD n = 0;
        if (!::ReadFile(handle, into + got, want, &n, &at)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF) break;
            throw IoErrorFromWindows(error, path_);
        }
        if (n == 0) break;
        got += n;
    }
    return got;
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)), written_(target_) {
    const std::filesystem::path dir = written_.parent_path();
    const std::wstring name = written_.filename().native();
    const DWORD attributes = ::GetFileAttributesW(written_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw IoErrorFromErrno(EISDIR, target_.string());
        // A read-only file stays, as it would for a plain open for writing.
        if (attributes & FILE_ATTRIBUTE_READONLY) throw IoErrorFromErrno(EACCES, target_.string());
    }
    // A device (NUL, CON, COM1) or a pipe is no file of the user's to replace.
    HANDLE existing = ::CreateFileW(written_.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        const DWORD type = ::GetFileType(existing);
        ::CloseHandle(existing);
        if (type != FILE_TYPE_DISK) throw IoErrorFromErrno(EACCES, target_.string());
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = dir / (L"." + name + L"." + RandomSuffix() + L".part");
        // Held for a signal from the moment it exists, and only once the name is ours
        // (_O_EXCL), never a file someone else made.
        errno_t e = 0;
        tempOnSignal_ = RemovedOnSignal::Create(temp_, [&] {
            e = ::_wsopen_s(&fd_, temp_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYRW,
                            _S_IREAD | _S_IWRITE);
            if (e != 0) fd_ = -1;
            return e == 0;
        });
        if (fd_ >= 0) break;
        if (e != EEXIST) {
            temp_.clear();
            throw IoErrorFromErrno(e, target_.string());
        }
    }
    if (fd_ < 0) {
        temp_.clear();
        throw IoErrorFromErrno(EEXIST, target_.string());
    }
}

// WriteFile at an offset (Windows has no pwrite), in chunks below 4 GiB. The final
// _commit flushes it all; Windows has no call that starts the writeback of a part early.
void AtomicFileWriter::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) throw ToolError(IoErrorText(103), target_.string());
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD n = 0;
        if (!::WriteFile(handle, p, static_cast<DWORD>(std::min(left, kChunk)), &n, &at)) {
            const DWORD error = ::GetLastError();
            Discard();
            throw IoErrorFromWindows(error, target_.string());
        }
        p += n;
        offset += n;
        left -= n;
    }
}

// One WriteFile a part: Windows has no gathered write to a file opened without buffering.
void AtomicFileWriter::Write(std::span<const std::span<const std::uint8_t>> parts) {
    if (fd_ < 0) throw ToolError(IoErrorText(103), target_.string());
    std::uint64_t at = end_;
    for (const auto& part : parts) {
        WriteAt(at, part);
        at += part.size();
    }
    Appended(at - end_);
}

void AtomicFileWriter::Appended(std::uint64_t bytes) { end_ += bytes; }

void AtomicFileWriter::Commit() {
    if (fd_ < 0) throw ToolError(IoErrorText(103), target_.string());
    // _commit is FlushFileBuffers: the bytes are on the disk before the name points at them.
    if (const int e = file_io::syncFile.load()(fd_); e != 0) {
        Discard();
        throw IoErrorFromErrno(e, target_.string());
    }
    if (::_close(fd_) != 0) {
        const int e = errno;
        fd_ = -1;
        Discard();
        throw IoErrorFromErrno(e, target_.string());
    }
    fd_ = -1;
    // A virus scanner or an indexer may hold a file for a moment: a few tries before giving up.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (::MoveFileExW(temp_.c_str(), written_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            temp_.clear();
            tempOnSignal_.Release();
            return;
        }
        error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Discard();
    if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) &&
        HeldOpenElsewhere(written_))
        throw ToolError("The file is open in another program and cannot be replaced; close it there and try again",
                        target_.string());
    throw IoErrorFromWindows(error, target_.string());
}

}  // namespace spriteloom
