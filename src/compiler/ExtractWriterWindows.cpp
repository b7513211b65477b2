// The Windows build compiles this file instead of ExtractWriterPosix.cpp: the system calls under
// extract's writer (ExtractWriterSystem.h) over the C run-time's wide-path calls and
// MoveFileExW. What differs: a link (a reparse point: a symbolic link or a junction) is found by
// its attributes; each file is flushed (_commit) as it is closed, since Windows has no sync of a
// whole file system; a file is moved into place with MoveFileExW, which without --force refuses
// to replace one that appeared meanwhile.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "compiler/ExtractWriterSystem.h"
#include "model/PathText.h"

namespace spriteloom::compiler::extract_system {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 1u << 30;

ToolError FailureOf(DWORD error, const fs::path& path) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return IoErrorFromErrno(ENOENT, path.string());
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: return IoErrorFromErrno(EACCES, path.string());
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return IoErrorFromErrno(ENOSPC, path.string());
        default: return ToolError("I/O error " + std::to_string(error), path.string());
    }
}

// The attributes of `path`, or nothing when it does not exist.
std::optional<DWORD> AttributesOf(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return attributes;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    throw FailureOf(error, path);
}

}  // namespace

EntryKind KindOf(const fs::path& path) {
    const std::optional<DWORD> attributes = AttributesOf(path);
    if (!attributes) return EntryKind::Missing;
    if (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::Link;
    if (*attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
    return EntryKind::File;
}

void CheckWritable(const fs::path& path) {
    const std::optional<DWORD> attributes = AttributesOf(path);
    if (attributes && (*attributes & FILE_ATTRIBUTE_READONLY)) throw IoErrorFromErrno(EACCES, path.string());
}

void MakeFolder(const fs::path& folder, const fs::path& shownAs) {
    std::error_code ec;
    fs::create_directory(folder, ec);
    if (ec) throw IoErrorFromErrno(ec.value(), shownAs.string());
}

NewFile::NewFile(const fs::path& path, const fs::path& shownAs) : shownAs_(shownAs) {
    const errno_t e = ::_wsopen_s(&fd_, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                  _SH_DENYRW, _S_IREAD | _S_IWRITE);
    if (e != 0) {
        fd_ = -1;
        throw IoErrorFromErrno(e, shownAs_.string());
    }
}

NewFile::~NewFile() {
    if (fd_ >= 0) ::_close(fd_);
}

void NewFile::Write(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const int n = ::_write(fd_, bytes, static_cast<unsigned>(std::min(size, kChunk)));
        if (n < 0) throw IoErrorFromErrno(errno, shownAs_.string());
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

void NewFile::WriteGathered(std::span<const std::span<const std::uint8_t>> pieces) {
    // Small pieces are gathered in a buffer of 64 KiB, larger ones written as they are.
    constexpr std::size_t kGather = std::size_t{64} << 10;
    std::vector<std::uint8_t> staged;
    for (const std::span<const std::uint8_t> piece : pieces) {
        if (staged.size() + piece.size() > kGather) {
            Write(staged.data(), staged.size());
            staged.clear();
        }
        if (piece.size() >= kGather) {
            Write(piece.data(), piece.size());
        } else {
            if (staged.capacity() == 0) staged.reserve(kGather);
            staged.insert(staged.end(), piece.begin(), piece.end());
        }
    }
    Write(staged.data(), staged.size());
}

void NewFile::Close() {
    const int written = std::exchange(fd_, -1);
    if (::_commit(written) != 0) {
        const int e = errno;
        ::_close(written);
        throw IoErrorFromErrno(e, shownAs_.string());
    }
    if (::_close(written) != 0) throw IoErrorFromErrno(errno, shownAs_.string());
}

unsigned long ProcessId() { return ::GetCurrentProcessId(); }

bool MakeScratchFolder(const fs::path& folder, const fs::path& parent) {
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return true;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) throw FailureOf(::GetLastError(), parent);
    return false;
}

// Each file was flushed as it closed.
void SyncWritten(const fs::path&) {}

struct Placer::Folders {};

Placer::Placer(const fs::path& outDir) : outDir_(outDir) {}

Placer::~Placer() = default;

bool Placer::Move(const fs::path& from, const std::vector<std::string>& folders, const std::string& name, bool force,
                  const fs::path& shownAs) {
    fs::path into = outDir_;
    for (const std::string& f : folders) {
        into /= PathFromText(f);
        const std::optional<DWORD> attributes = AttributesOf(into);
        if (attributes && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) throw LinkWhereAFolderGoes(into);
        std::error_code ec;
        fs::create_directory(into, ec);
        if (ec) throw IoErrorFromErrno(ec.value(), into.string());
    }
    const fs::path to = into / PathFromText(name);
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (force ? MOVEFILE_REPLACE_EXISTING : 0);
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
    throw FailureOf(error, shownAs);
}

// Each move was written through (MOVEFILE_WRITE_THROUGH).
void Placer::Sync() {}

}  // namespace spriteloom::compiler::extract_system
