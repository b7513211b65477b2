#pragma once

// A folder for the files of a fuzz target's runs (a header: every fuzz/*.cpp is a program of
// its own).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzCheck.h"

namespace scratch_detail {
inline std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}
inline void Remove() {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
}
}  // namespace scratch_detail

// Makes the folder, in memory where the system offers it (the writes sync their files, which
// on a disk would cost most of the time of a run), and removes it with everything in it when
// the program ends.
inline std::filesystem::path MakeScratchFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    std::string pattern = (base / "spriteloom-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    scratch_detail::Folder() = pattern;
    std::atexit(scratch_detail::Remove);
    return pattern;
}
