#include "model/RemovedOnSignal.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace spriteloom {

namespace {

// The paths to remove, by registration. The signal is taken by a thread of its own (sigwait),
// so the removal runs as ordinary code, under the same lock as the registrations.
struct Registry {
    std::mutex lock;
    std::map<std::uint64_t, std::filesystem::path> paths;
    std::uint64_t next = 1;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: the signal thread may outlive main
    return *registry;
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t SignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) sigaddset(&set, s);
    return set;
}

// Removes a path at once. A folder that another thread is still filling (an extract's scratch
// folder) is moved aside first, so that nothing new lands in it while it is emptied.
void RemoveNow(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path gone = path;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) {
        std::filesystem::path aside = path;
        aside += ".removing-" + std::to_string(::getpid());
        if (::rename(path.c_str(), aside.c_str()) == 0) gone = aside;
    }
    for (int tries = 0; tries < 100 && std::filesystem::exists(std::filesystem::symlink_status(gone, ec)); ++tries)
        std::filesystem::remove_all(gone, ec);
}

[[noreturn]] void WaitAndRemove() {
    const sigset_t set = SignalSet();
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    Registry& registry = TheRegistry();
    registry.lock.lock();  // held to the end: nothing new is registered meanwhile
    for (auto it = registry.paths.rbegin(); it != registry.paths.rend(); ++it) RemoveNow(it->second);
    // End by the signal itself, as if it had not been caught.
    ::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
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
    std::call_once(once, [] {
        const sigset_t set = SignalSet();
        ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread(WaitAndRemove).detach();
    });
}

}  // namespace spriteloom
