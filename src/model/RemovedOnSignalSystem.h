#pragma once

// The system's side of RemovedOnSignal (RemovedOnSignal.cpp holds the registry):
// RemovedOnSignalPosix.cpp and RemovedOnSignalWindows.cpp implement it.

#include <filesystem>

namespace spriteloom::removed_on_signal {

// Starts waiting for the signals (the system's ways of stopping the process); called once, by
// RemoveOnSignals(). When one comes, the system's side calls RemoveEveryHeldPath() and ends the
// process as that signal would.
void StartWaiting();

// Removes a path at once, a folder with everything in it.
void RemoveNow(const std::filesystem::path& path);

// Takes the registry's lock for good (nothing is registered or released after it) and removes
// every path held by a live RemovedOnSignal, the latest first, with RemoveNow.
void RemoveEveryHeldPath();

}  // namespace spriteloom::removed_on_signal
