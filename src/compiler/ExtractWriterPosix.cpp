// The system calls under extract's writer on Linux (ExtractWriterSystem.h): lstat for what
// stands where a file goes, files made with O_EXCL | O_NOFOLLOW, one syncfs of the scratch
// folder's file system, and the moves through the output folder's folders opened one below the
// other without following a link, with renameat2's RENAME_NOREPLACE unless --force.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <utility>

#include "compiler/ExtractWriterSystem.h"

namespace spriteloom::compiler::extract_system {

namespace fs = std::filesystem;

namespace {

// Owns one descriptor, with -1 for none. Declaring the moves rules out copying, so two objects
// never close the same descriptor.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    // The swap hands the old descriptor to `other`, whose destructor closes it.
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

EntryKind KindOf(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // ENOENT alone counts as missing. Other failures, such as ENOTDIR when a file stands in
        // the middle of the path, are raised.
        if (errno == ENOENT) return EntryKind::Missing;
        throw IoErrorFromErrno(errno, path.string());
    }
    if (S_ISLNK(st.st_mode)) return EntryKind::Link;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    return EntryKind::Other;
}

void CheckWritable(const fs::path& path) {
    if (::access(path.c_str(), W_OK) != 0) throw IoErrorFromErrno(errno, path.string());
}

void MakeFolder(const fs::path& folder, const fs::path& shownAs) {
    // EEXIST is expected: the picture threads share the scratch folder, so for "2/a.bmp" and
    // "2/b.bmp" both may try to make "2", and the loser carries on.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) throw IoErrorFromErrno(errno, shownAs.string());
}

// When the open fails the constructor throws and the destructor doesn't run, which leaks nothing
// because fd_ is then negative.
NewFile::NewFile(const fs::path& path, const fs::path& shownAs)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)), shownAs_(shownAs) {
    if (fd_ < 0) throw IoErrorFromErrno(errno, shownAs_.string());
}

NewFile::~NewFile() {
    if (fd_ >= 0) ::close(fd_);
}

void NewFile::Write(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on from the first byte not
        // taken; a signal before any byte was taken (EINTR) just repeats the call.
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoErrorFromErrno(errno, shownAs_.string());
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

void NewFile::WriteGathered(std::span<const std::span<const std::uint8_t>> pieces) {
    constexpr std::size_t kMostPieces = 256;  // a writev each (the system takes at least 1024)
    iovec batch[kMostPieces];
    // Fills and writes one batch per round. A picture of 300 padded rows gives 601 pieces (the
    // header, then two per row), so batches of 256, 256 and 89.
    for (std::size_t next = 0; next < pieces.size();) {
        std::size_t count = 0;
        for (; next < pieces.size() && count < kMostPieces; ++next)
            if (!pieces[next].empty())
                batch[count++] = {const_cast<std::uint8_t*>(pieces[next].data()), pieces[next].size()};
        // `at` is the first entry not fully written. With entries of 1078 and 100 bytes and a
        // writev of 1100, the first is passed, `done` drops to 22, and the second goes on 22 bytes
        // in with 78 left.
        for (std::size_t at = 0; at < count;) {
            const ssize_t n = ::writev(fd_, batch + at, static_cast<int>(count - at));
            if (n < 0) {
                if (errno == EINTR) continue;
                throw IoErrorFromErrno(errno, shownAs_.string());
            }
            // A short write: on from the first byte not written.
            auto done = static_cast<std::size_t>(n);
            while (at < count && done >= batch[at].iov_len) done -= batch[at++].iov_len;
            if (at < count) {
                batch[at].iov_base = static_cast<std::uint8_t*>(batch[at].iov_base) + done;
                batch[at].iov_len -= done;
            }
        }
    }
}

void NewFile::Close() {
    // fd_ is cleared before the close, so that the destructor can't close the same number again if
    // this throws; another thread may have been given it by then.
    const int written = std::exchange(fd_, -1);
    if (::close(written) != 0) throw IoErrorFromErrno(errno, shownAs_.string());
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

bool MakeScratchFolder(const fs::path& folder, const fs::path& parent) {
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    if (errno != EEXIST) throw IoErrorFromErrno(errno, parent.string());
    // The name is taken: ScratchFolder tries another one.
    return false;
}

void SyncWritten(const fs::path& scratch) {
    // syncfs accepts any descriptor on the file system, so the folder's own serves for every file
    // written there.
    Fd fd(::open(scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::syncfs(fd.get()) != 0) throw IoErrorFromErrno(errno, scratch.string());
}

// The output folder's folders opened so far, by their names below it ("" the folder itself).
struct Placer::Folders {
    // Kept open until the Placer goes, so each folder is opened once and later moves reach that
    // same folder even if its path changes meanwhile.
    std::map<std::string, Fd> open;
};

Placer::Placer(const fs::path& outDir) : outDir_(outDir), folders_(std::make_unique<Folders>()) {
    Fd fd(::open(outDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) throw IoErrorFromErrno(errno, outDir.string());
    // Move starts from this "" entry, so it must be there before the first call.
    folders_->open.emplace("", std::move(fd));
}

Placer::~Placer() = default;

bool Placer::Move(const fs::path& from, const std::vector<std::string>& folders, const std::string& name, bool force,
                  const fs::path& shownAs) {
    // The folders made where missing (the checks before writing found none there, but
    // something may have appeared).
    std::string key;
    int into = folders_->open.at("").get();
    for (const std::string& f : folders) {
        // For the folders "2" and "x" the key is "2", then "2/x".
        key += (key.empty() ? "" : "/") + f;
        auto it = folders_->open.find(key);
        if (it == folders_->open.end()) {
            const fs::path shown = outDir_ / key;
            if (::mkdirat(into, f.c_str(), 0777) != 0 && errno != EEXIST) throw IoErrorFromErrno(errno, shown.string());
            Fd fd(::openat(into, f.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (fd.get() < 0) {
                // Opening a link with O_DIRECTORY beside O_NOFOLLOW may fail with either code.
                if (errno == ELOOP || errno == ENOTDIR) throw LinkWhereAFolderGoes(shown);
                throw IoErrorFromErrno(errno, shown.string());
            }
            it = folders_->open.emplace(key, std::move(fd)).first;
        }
        // The map keeps ownership; `into` only borrows the descriptor as the base for the next
        // step.
        into = it->second.get();
    }

    unsigned flags = force ? 0 : RENAME_NOREPLACE;
    int result = ::renameat2(AT_FDCWD, from.c_str(), into, name.c_str(), flags);
    if (result != 0 && errno == EINVAL && flags != 0) {
        // A file system that cannot refuse to replace: look first.
        struct stat st {};
        if (::fstatat(into, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // `result` is still -1, so this takes the path of a refused rename and returns false.
            errno = EEXIST;
        } else {
            result = ::renameat(AT_FDCWD, from.c_str(), into, name.c_str());
        }
    }
    if (result == 0) return true;
    if (errno == EEXIST) return false;
    throw IoErrorFromErrno(errno, shownAs.string());
}

void Placer::Sync() {
    // Syncing a folder makes the names moved into it durable. EINVAL is let pass, as some file
    // systems can't sync a folder.
    for (auto& [key, fd] : folders_->open)
        if (::fsync(fd.get()) != 0 && errno != EINVAL) throw IoErrorFromErrno(errno, (outDir_ / key).string());
}

}  // namespace spriteloom::compiler::extract_system
