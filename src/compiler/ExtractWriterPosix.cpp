#include "compiler/ExtractWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "model/FileIo.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace fs = std::filesystem;

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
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

// Checks where `relative` goes in the output folder before anything is written.
void CheckTarget(const fs::path& outDir, const std::string& relative, bool force) {
    const Parts parts = Split(relative);
    fs::path at = outDir;
    for (const std::string& folder : parts.folders) {
        at /= folder;
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) return;  // made by extract, and everything in it
            throw IoErrorFromErrno(errno, at.string());
        }
        if (S_ISLNK(st.st_mode))
            throw ToolError(std::string("A symbolic link stands where extract makes a folder") + kNoLinks, at.string());
        if (!S_ISDIR(st.st_mode)) throw ToolError("A file stands where extract makes a folder", at.string());
    }
    const fs::path target = at / parts.name;
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return;
        throw IoErrorFromErrno(errno, target.string());
    }
    if (S_ISLNK(st.st_mode))
        throw ToolError(std::string("A symbolic link stands where extract writes a file") + kNoLinks, target.string());
    if (S_ISDIR(st.st_mode)) throw ToolError("A folder stands where extract writes a file", target.string());
    if (!S_ISREG(st.st_mode))
        throw ToolError("Something other than a file stands where extract writes one (--force replaces only files)",
                        target.string());
    if (!force)
        throw ToolError("A file extract would write already exists; nothing was written (--force replaces "
                        "the files extract writes, and only those)",
                        target.string());
    // A file made read-only stays, as it would for a plain write.
    if (::access(target.c_str(), W_OK) != 0) throw IoErrorFromErrno(errno, target.string());
}

// Creates a new file (every folder on the way made) under `root`; failures name `shownAs`.
Fd CreateNew(const fs::path& root, const std::string& relative, const fs::path& shownAs) {
    const Parts parts = Split(relative);
    fs::path folder = root;
    for (const std::string& f : parts.folders) {
        folder /= f;
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) throw IoErrorFromErrno(errno, shownAs.string());
    }
    Fd fd(::open((folder / parts.name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0) throw IoErrorFromErrno(errno, shownAs.string());
    return fd;
}

void WriteAll(const Fd& fd, const std::uint8_t* p, std::size_t left, const fs::path& shownAs) {
    while (left > 0) {
        const ssize_t n = ::write(fd.get(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoErrorFromErrno(errno, shownAs.string());
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void Close(Fd& fd, const fs::path& shownAs) {
    const int written = fd.get();
    fd.Release();
    if (::close(written) != 0) throw IoErrorFromErrno(errno, shownAs.string());
}

// Writes a new file under `root`.
void WriteNew(const fs::path& root, const std::string& relative, std::span<const std::uint8_t> bytes,
              const fs::path& shownAs) {
    Fd fd = CreateNew(root, relative, shownAs);
    WriteAll(fd, bytes.data(), bytes.size(), shownAs);
    Close(fd, shownAs);
}

// Writes a new file under `root` holding what the file `from` there holds, a piece at a time.
void CopyNew(const fs::path& root, const std::string& from, const std::string& relative, const fs::path& shownAs) {
    ReadOnlyFile source(root / from);
    Fd fd = CreateNew(root, relative, shownAs);
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(1 << 20, source.size())));
    for (std::uint64_t done = 0; done < source.size();) {
        const std::size_t n = source.ReadAt(done, piece.data(), piece.size());
        if (n == 0) throw ReadBeyondEndOfFile((root / from).string());
        WriteAll(fd, piece.data(), n, shownAs);
        done += n;
    }
    Close(fd, shownAs);
}

// The output folder's folders, opened one below the other without following a link, and made
// where missing (the checks before writing found none there, but something may have appeared).
class TargetFolders {
public:
    explicit TargetFolders(const fs::path& outDir) : outDir_(outDir) {
        Fd fd(::open(outDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0) throw IoErrorFromErrno(errno, outDir.string());
        folders_.emplace("", std::move(fd));
    }

    int Of(const std::vector<std::string>& folders) {
        std::string key;
        int parent = folders_.at("").get();
        for (const std::string& f : folders) {
            key += (key.empty() ? "" : "/") + f;
            auto it = folders_.find(key);
            if (it == folders_.end()) {
                const fs::path shown = outDir_ / key;
                if (::mkdirat(parent, f.c_str(), 0777) != 0 && errno != EEXIST) throw IoErrorFromErrno(errno, shown.string());
                Fd fd(::openat(parent, f.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (fd.get() < 0) {
                    if (errno == ELOOP || errno == ENOTDIR)
                        throw ToolError(std::string("A symbolic link stands where extract makes a folder") + kNoLinks,
                                        shown.string());
                    throw IoErrorFromErrno(errno, shown.string());
                }
                it = folders_.emplace(key, std::move(fd)).first;
            }
            parent = it->second.get();
        }
        return parent;
    }

    // The moves made durable: every folder a file was moved into.
    void Sync() {
        for (auto& [key, fd] : folders_)
            if (::fsync(fd.get()) != 0 && errno != EINVAL) throw IoErrorFromErrno(errno, (outDir_ / key).string());
    }

private:
    fs::path outDir_;
    std::map<std::string, Fd> folders_;
};

// Moves a written file into place. Without `force` a file that appeared since the checks stays.
void MoveIntoPlace(const fs::path& scratch, const std::string& relative, TargetFolders& targets, bool force,
                   const fs::path& shownAs) {
    const Parts parts = Split(relative);
    const int into = targets.Of(parts.folders);
    const fs::path from = scratch / relative;
    unsigned flags = force ? 0 : RENAME_NOREPLACE;
    int result = ::renameat2(AT_FDCWD, from.c_str(), into, parts.name.c_str(), flags);
    if (result != 0 && errno == EINVAL && flags != 0) {
        // A file system that cannot refuse to replace: look first.
        struct stat st {};
        if (::fstatat(into, parts.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
        } else {
            result = ::renameat(AT_FDCWD, from.c_str(), into, parts.name.c_str());
        }
    }
    if (result != 0) {
        if (errno == EEXIST)
            throw ToolError("A file extract would write appeared while it wrote; nothing was replaced", shownAs.string());
        throw IoErrorFromErrno(errno, shownAs.string());
    }
}

// The files under the scratch folder on disk: one sync of the file system that holds them.
void SyncWritten(const fs::path& scratch) {
    Fd fd(::open(scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::syncfs(fd.get()) != 0) throw IoErrorFromErrno(errno, scratch.string());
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
        // The name holds this process's id, so that it can only be ours or the leftover of an
        // extract that is gone: held before the folder is made, so that no moment passes in
        // which a signal would leave it.
        const fs::path p =
            parent / (".spriteloom-extract-" + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000));
        RemovedOnSignal held(p);
        if (::mkdir(p.c_str(), 0700) == 0) {
            path_ = p;
            onSignal_ = std::move(held);
        } else if (errno != EEXIST) {
            throw IoErrorFromErrno(errno, parent.string());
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
        struct stat st {};
        if (::stat(outDir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            throw ToolError("The output folder is a file", outDir.string());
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
        SyncWritten(scratch.path());

        TargetFolders targets(outDir);
        for (const std::string& relative : RelativesOf(plan))
            MoveIntoPlace(scratch.path(), relative, targets, force, plan.PathOf(relative));
        targets.Sync();
    } catch (...) {
        if (!made.empty()) {
            std::error_code ec;
            fs::remove_all(made, ec);
        }
        throw;
    }
}

}  // namespace spriteloom::compiler
