// The stamp of a file on POSIX systems (one stat(2) gives its identity, size and times), and
// each thread's hold as a thread_local object.
#include <sys/stat.h>

#include "imaging/FrameFileContainers.h"
#include "imaging/FrameFileContainersSystem.h"

namespace spriteloom::imaging {

namespace {

std::int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}

}  // namespace

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FileStamp stamp;
    stamp.identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.changed = Nanoseconds(st.st_mtim);
    // The entry's change time moves with every write and cannot be set back by hand.
    stamp.entryChanged = Nanoseconds(st.st_ctim);
    return stamp;
}

HeldContainers& ThreadHeldContainers() {
    thread_local HeldContainers held;
    return held;
}

}  // namespace spriteloom::imaging
