// The Windows build compiles this file instead of RemovedOnSignalPosix.cpp. Windows has no
// signals: Ctrl-C and Ctrl-Break in the console, the console window closed, and the user
// logging off or the system shutting down come to a console control handler, which the system
// runs on a thread of its own. It removes the registered paths and ends the process with the
// status of a process stopped by Ctrl-C.
#include <windows.h>

#include <map>
#include <mutex>

#include "model/RemovedOnSignal.h"

namespace spriteloom {

namespace {

// The paths to remove, by registration; the handler removes them under the same lock.
struct Registry {
    std::mutex lock;
    std::map<std::uint64_t, std::filesystem::path> paths;
    std::uint64_t next = 1;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: the handler may run after main
    return *registry;
}

BOOL WINAPI RemoveAndEnd(DWORD /*event*/) {
    Registry& registry = TheRegistry();
    registry.lock.lock();  // held to the end: nothing new is registered meanwhile
    for (auto it = registry.paths.rbegin(); it != registry.paths.rend(); ++it) {
        std::error_code ec;
        std::filesystem::remove_all(it->second, ec);
    }
    ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    return TRUE;
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(const std::filesystem::path& path) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    id_ = registry.next++;
    registry.paths.emplace(id_, path);
}

RemovedOnSignal RemovedOnSignal::Create(const std::filesystem::path& path, const std::function<bool()>& create) {
    Registry& registry = TheRegistry();
    // Under the lock that the handler takes first: the path is made and registered before a
    // Ctrl-C can be acted on.
    std::lock_guard<std::mutex> hold(registry.lock);
    RemovedOnSignal held;
    if (!create()) return held;
    held.id_ = registry.next++;
    registry.paths.emplace(held.id_, path);
    return held;
}

RemovedOnSignal& RemovedOnSignal::operator=(RemovedOnSignal&& other) noexcept {
    if (this != &other) {
        Release();
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void RemovedOnSignal::Release() noexcept {
    if (id_ == 0) return;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.paths.erase(id_);
    id_ = 0;
}

void RemoveOnSignals() {
    static std::once_flag once;
    std::call_once(once, [] { ::SetConsoleCtrlHandler(RemoveAndEnd, TRUE); });
}

}  // namespace spriteloom
