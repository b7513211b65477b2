// The stamp of a file on Windows: its size and last write time, and its identity (the volume's
// serial number and the file's index) where it can be had.
#include <system_error>

#include "imaging/FrameFileContainers.h"

namespace spriteloom::imaging {

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const std::filesystem::file_time_type changed = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    stamp.changed = static_cast<std::int64_t>(changed.time_since_epoch().count());
    stamp.identity = IdentityOf(path);
    return stamp;
}

}  // namespace spriteloom::imaging
