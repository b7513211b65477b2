// The stamp of a file on Windows (its size and last write time, and its identity, the volume's
// serial number and the file's index, where it can be had), and each thread's hold in a fiber
// local storage slot, whose callback gives it up when the thread ends.
#include <windows.h>

#include <system_error>

#include "imaging/FrameFileContainers.h"
#include "imaging/FrameFileContainersSystem.h"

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

namespace {

void WINAPI GiveUp(void* held) { delete static_cast<HeldContainers*>(held); }

DWORD HoldSlot() {
    static const DWORD slot = [] {
        const DWORD made = FlsAlloc(GiveUp);
        if (made == FLS_OUT_OF_INDEXES) throw std::bad_alloc();
        return made;
    }();
    return slot;
}

}  // namespace

HeldContainers& ThreadHeldContainers() {
    const DWORD slot = HoldSlot();
    auto* held = static_cast<HeldContainers*>(FlsGetValue(slot));
    if (!held) {
        auto made = std::make_unique<HeldContainers>();
        if (!FlsSetValue(slot, made.get())) throw std::bad_alloc();
        held = made.release();
    }
    return *held;
}

}  // namespace spriteloom::imaging
