#pragma once

// The system calls under FileIo (FileIo.cpp holds what does not depend on the system):
// FileIoPosix.cpp and FileIoWindows.cpp implement them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "model/FileIo.h"

namespace spriteloom::file_io {

// Opens a regular file for reading, never waiting on it: anything else is refused at once ("File
// access denied", a folder as one). `size` receives the file's size and, where the system gives
// it with the same call (Linux), `identity` the file's identity. Failures raise ToolError naming
// the path.
int OpenForReading(const std::filesystem::path& path, std::uint64_t& size,
                   std::optional<FileIdentity>* identity = nullptr);

// Reads at most `count` bytes where the file stands; 0 at its end. Failures name `path`.
std::size_t ReadSome(int fd, std::uint8_t* into, std::size_t count, const std::filesystem::path& path);

void CloseFile(int fd) noexcept;

// Puts what was written to a file on the disk (fsync; _commit on Windows): 0, or the system's
// error number. The atomic writer syncs through `syncFile`, which holds SyncToDisk; a test puts
// a stand-in there to see the sync made and to make it fail.
int SyncToDisk(int fd) noexcept;
using SyncFunction = int (*)(int fd) noexcept;
extern std::atomic<SyncFunction> syncFile;
void RemoveFile(const std::filesystem::path& path) noexcept;

// `bytes` (whole pages) of storage that starts on a page boundary; nullptr when there is none.
void* AllocatePages(std::size_t bytes) noexcept;
void FreePages(void* pages) noexcept;

}  // namespace spriteloom::file_io
