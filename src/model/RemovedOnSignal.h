#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace spriteloom {

// Files and folders that must not outlive the process when it is stopped by SIGINT (Ctrl-C),
// SIGTERM or SIGHUP: the temporary file of an atomic write, a scratch folder. While a
// RemovedOnSignal is alive, its path is removed (a folder with everything in it) when one of
// those signals ends the process; the process then ends by that signal, with the usual status.
//
// Nothing happens on a signal unless RemoveOnSignals() was called: a program that wants this
// calls it at the very start of main, before it starts any thread.
class RemovedOnSignal {
public:
    RemovedOnSignal() = default;
    explicit RemovedOnSignal(const std::filesystem::path& path);
    ~RemovedOnSignal() { Release(); }
    RemovedOnSignal(RemovedOnSignal&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    RemovedOnSignal& operator=(RemovedOnSignal&& other) noexcept;
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

    // Makes `path` with `create` (which returns whether it made it) and holds it, as one step
    // for a signal: a signal that comes meanwhile removes the path if `create` made it, never
    // leaves it behind, and never removes a path that `create` did not make. Returns an empty
    // holder when `create` made nothing.
    static RemovedOnSignal Create(const std::filesystem::path& path, const std::function<bool()>& create);

    // Forgets the path (it has been removed, or renamed into place): a later signal leaves it.
    void Release() noexcept;

private:
    std::uint64_t id_ = 0;
};

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread (and so in every thread it starts)
// and starts a thread that waits for them: on the first, it removes every path held by a live
// RemovedOnSignal and ends the process by that signal. Calls after the first do nothing. Called
// before the program starts any thread of its own, as the command line does, it first makes room
// in the table of open files while that costs nothing (file_io::ReserveOpenFiles).
void RemoveOnSignals();

}  // namespace spriteloom
