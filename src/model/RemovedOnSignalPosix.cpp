// RemovedOnSignal's system side on Linux: SIGINT, SIGTERM and SIGHUP are blocked in every thread
// and taken by a thread of its own (sigwait), which removes the held paths and ends the process
// by the signal.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "model/FileIo.h"
#include "model/RemovedOnSignalSystem.h"

namespace spriteloom::removed_on_signal {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t SignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) sigaddset(&set, s);
    return set;
}

[[noreturn]] void WaitAndRemove() {
    const sigset_t set = SignalSet();
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    RemoveEveryHeldPath();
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

void StartWaiting() {
    // The last moment the process has one thread, which makes growing its table of open files free.
    file_io::ReserveOpenFiles();
    const sigset_t set = SignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(WaitAndRemove).detach();
}

// A folder that another thread is still filling (an extract's scratch folder) is moved aside
// first, so that nothing new lands in it while it is emptied.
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

}  // namespace spriteloom::removed_on_signal
