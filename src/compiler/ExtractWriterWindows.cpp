// The Windows build compiles this file instead of ExtractWriterPosix.cpp: the same checks and
// the same all-or-nothing write, over the C run-time's wide-path calls and MoveFileExW. What
// differs: a link (a reparse point: a symbolic link or a junction) is refused where extract
// makes a folder or writes a file, as on Linux; each file is flushed (_commit) as it is closed,
// since Windows has no sync of a whole file system; a file is moved into place with
// MoveFileExW, which without --force refuses to replace one that appeared meanwhile.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "compiler/ExtractWriter.h"
#include "model/FileIo.h"
#include "model/PathText.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 1u << 30;

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::_close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    void Release() { fd_ = -1; }

private:
    int fd_;
};

// The folders and the file name of a relative name ("2/a.bmp": {"2"}, "a.bmp").
struct Parts {
    std::vector<std::string> folders;
    std::string name;
};

Parts Split(const std::string& relative) {
    Parts parts;
    std::size_t from = 0;
    for (std::size_t slash; (slash = relative.find('/', from)) != std::string::npos; from = slash + 1)
        parts.folders.push_back(relative.substr(from, slash - from));
    parts.name = relative.substr(from);
    return parts;
}

// Every file of the plan, the pictures first and the project last.
std::vector<std::string> RelativesOf(const ExtractPlan& plan) {
    std::vector<std::string> out;
    for (const ExtractPicture& p : plan.pictures) out.push_back(p.relative);
    out.push_back(plan.project.relative);
    return out;
}

const char kNoLinks[] = "; extract never writes through a link";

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

// Checks where `relative` goes in the output folder before anything is written.
void CheckTarget(const fs::path& outDir, const std::string& relative, bool force) {
    const Parts parts = Split(relative);
    fs::path at = outDir;
    for (const std::string& folder : parts.folders) {
        at /= PathFromText(folder);
        const std::optional<DWORD> attributes = AttributesOf(at);
        if (!attributes) return;  // made by extract, and everything in it
        if (*attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            throw ToolError(std::string("A symbolic link stands where extract makes a folder") + kNoLinks, at.string());
        if (!(*attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw ToolError("A file stands where extract makes a folder", at.string());
    }
    const fs::path target = at / PathFromText(parts.name);
    const std::optional<DWORD> attributes = AttributesOf(target);
    if (!attributes) return;
    if (*attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        throw ToolError(std::string("A symbolic link stands where extract writes a file") + kNoLinks, target.string());
    if (*attributes & FILE_ATTRIBUTE_DIRECTORY) throw ToolError("A folder stands where extract writes a file", target.string());
    if (!force)
        throw ToolError("A file extract would write already exists; nothing was written (--force replaces "
                        "the files extract writes, and only those)",
                        target.string());
    // A file made read-only stays, as it would for a plain write.
    if (*attributes & FILE_ATTRIBUTE_READONLY) throw IoErrorFromErrno(EACCES, target.string());
}

// Creates a new file (every folder on the way made) under `root`; failures name `shownAs`.
Fd CreateNew(const fs::path& root, const std::string& relative, const fs::path& shownAs) {
    const Parts parts = Split(relative);
    fs::path folder = root;
    for (const std::string& f : parts.folders) {
        folder /= PathFromText(f);
        std::error_code ec;
        fs::create_directory(folder, ec);
        if (ec) throw IoErrorFromErrno(ec.value(), shownAs.string());
    }
    int fd = -1;
    const errno_t e = ::_wsopen_s(&fd, (folder / PathFromText(parts.name)).c_str(),
                                  _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYRW,
                                  _S_IREAD | _S_IWRITE);
    if (e != 0) throw IoErrorFromErrno(e, shownAs.string());
    return Fd(fd);
}

void WriteAll(const Fd& fd, const std::uint8_t* p, std::size_t left, const fs::path& shownAs) {
    while (left > 0) {
        const int n = ::_write(fd.get(), p, static_cast<unsigned>(std::min(left, kChunk)));
        if (n < 0) throw IoErrorFromErrno(errno, shownAs.string());
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Flushed to the disk, then closed.
void Close(Fd& fd, const fs::path& shownAs) {
    const int written = fd.get();
    fd.Release();
    if (::_commit(written) != 0) {
        const int e = errno;
        ::_close(written);
        throw IoErrorFromErrno(e, shownAs.string());
    }
    if (::_close(written) != 0) throw IoErrorFromErrno(errno, shownAs.string());
}

void WriteNew(const fs::path& root, const std::string& relative, std::span<const std::uint8_t> bytes,
              const fs::path& shownAs) {
    Fd fd = CreateNew(root, relative, shownAs);
    WriteAll(fd, bytes.data(), bytes.size(), shownAs);
    Close(fd, shownAs);
}

// Writes a new file under `root` holding what the file `from` there holds, a piece at a time.
void CopyNew(const fs::path& root, const std::string& from, const std::string& relative, const fs::path& shownAs) {
    ReadOnlyFile source(root / PathFromText(from));
    Fd fd = CreateNew(root, relative, shownAs);
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(1 << 20, source.size())));
    for (std::uint64_t done = 0; done < source.size();) {
        const std::size_t n = source.ReadAt(done, piece.data(), piece.size());
        if (n == 0) throw ReadBeyondEndOfFile((root / PathFromText(from)).string());
        WriteAll(fd, piece.data(), n, shownAs);
        done += n;
    }
    Close(fd, shownAs);
}

// Moves a written file into place. Without `force` a file that appeared since the checks stays.
void MoveIntoPlace(const fs::path& scratch, const fs::path& outDir, const std::string& relative, bool force,
                   const fs::path& shownAs) {
    const Parts parts = Split(relative);
    fs::path into = outDir;
    for (const std::string& f : parts.folders) {
        into /= PathFromText(f);
        const std::optional<DWORD> attributes = AttributesOf(into);
        if (attributes && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            throw ToolError(std::string("A symbolic link stands where extract makes a folder") + kNoLinks, into.string());
        std::error_code ec;
        fs::create_directory(into, ec);
        if (ec) throw IoErrorFromErrno(ec.value(), into.string());
    }
    const fs::path from = scratch / PathFromText(relative);
    const fs::path to = into / PathFromText(parts.name);
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (force ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!::MoveFileExW(from.c_str(), to.c_str(), flags)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            throw ToolError("A file extract would write appeared while it wrote; nothing was replaced", shownAs.string());
        throw FailureOf(error, shownAs);
    }
}

// The first folder of `folder`'s path that does not exist yet (empty when it exists).
fs::path FirstMissing(const fs::path& folder) {
    fs::path missing;
    std::error_code ec;
    for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
        missing = p;
        if (p == p.parent_path()) break;
    }
    return missing;
}

}  // namespace

ScratchFolder::ScratchFolder(const fs::path& parent) {
    std::random_device random;
    for (int i = 0; i < 100 && path_.empty(); ++i) {
        // Held before the folder is made, so that no moment passes in which Ctrl-C would leave it.
        const fs::path p = parent / (".spriteloom-extract-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                     std::to_string(random() % 1000000));
        RemovedOnSignal held(p);
        if (::CreateDirectoryW(p.c_str(), nullptr)) {
            path_ = p;
            onSignal_ = std::move(held);
        } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            throw FailureOf(::GetLastError(), parent);
        }
    }
    if (path_.empty()) throw IoErrorFromErrno(EEXIST, parent.string());
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    onSignal_.Release();
}

void WriteExtract(const ExtractPlan& plan, const DefReader& def, bool force) {
    const fs::path& outDir = plan.outDir;
    {
        std::error_code ec;
        const fs::file_status status = fs::status(outDir, ec);
        if (fs::exists(status) && !fs::is_directory(status)) throw ToolError("The output folder is a file", outDir.string());
    }
    for (const std::string& relative : RelativesOf(plan)) CheckTarget(outDir, relative, force);

    // The output folder is made for this run when missing, and goes again if the run fails.
    const fs::path made = FirstMissing(outDir);
    std::optional<RemovedOnSignal> madeOnSignal;
    if (!made.empty()) {
        std::error_code ec;
        fs::create_directories(outDir, ec);
        if (ec) throw IoErrorFromErrno(ec.value(), outDir.string());
        madeOnSignal.emplace(made);
    }
    try {
        ScratchFolder scratch(outDir);
        // A record that frames of other names share is decoded once: its next files are copies.
        std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::string> written;
        for (const ExtractPicture& picture : plan.pictures) {
            const DefFrame& frame = def.def().groups[picture.group].frames[picture.frame];
            const auto [at, fresh] = written.emplace(std::tuple{frame.offset, picture.width, picture.height}, picture.relative);
            if (!fresh) {
                CopyNew(scratch.path(), at->second, picture.relative, plan.PathOf(picture.relative));
                continue;
            }
            const std::vector<std::uint8_t> bytes = PictureFileBytes(plan.form.pictures, PictureOf(def, picture));
            WriteNew(scratch.path(), picture.relative, bytes, plan.PathOf(picture.relative));
        }
        WriteNew(scratch.path(), plan.project.relative, plan.project.bytes, plan.PathOf(plan.project.relative));
        for (const std::string& relative : RelativesOf(plan))
            MoveIntoPlace(scratch.path(), outDir, relative, force, plan.PathOf(relative));
    } catch (...) {
        if (!made.empty()) {
            std::error_code ec;
            fs::remove_all(made, ec);
        }
        throw;
    }
}

}  // namespace spriteloom::compiler
