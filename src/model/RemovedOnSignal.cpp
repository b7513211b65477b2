// The paths held by RemovedOnSignal, and their removal when a signal comes. How the signal is
// taken and how a path goes is the system's (RemovedOnSignalPosix.cpp,
// RemovedOnSignalWindows.cpp).
#include "model/RemovedOnSignal.h"

#include <map>
#include <mutex>

#include "model/RemovedOnSignalSystem.h"

namespace spriteloom {

namespace {

// The paths to remove, by registration. The removal on a signal runs as ordinary code, on a
// thread of its own, under the same lock as the registrations.
struct Registry {
    std::mutex lock;
    std::map<std::uint64_t, std::filesystem::path> paths;
    std::uint64_t next = 1;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: the removal may run after main
    return *registry;
}

}  // namespace

void removed_on_signal::RemoveEveryHeldPath() {
    Registry& registry = TheRegistry();
    registry.lock.lock();  // held to the end: nothing new is registered meanwhile
    for (auto it = registry.paths.rbegin(); it != registry.paths.rend(); ++it) RemoveNow(it->second);
}

RemovedOnSignal::RemovedOnSignal(const std::filesystem::path& path) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    id_ = registry.next++;
    registry.paths.emplace(id_, path);
}

RemovedOnSignal RemovedOnSignal::Create(const std::filesystem::path& path, const std::function<bool()>& create) {
    Registry& registry = TheRegistry();
    // Under the lock that the removal on a signal takes first: the path is made and registered
    // before a signal can be acted on.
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
    std::call_once(once, removed_on_signal::StartWaiting);
}

}  // namespace spriteloom
