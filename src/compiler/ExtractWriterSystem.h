#pragma once

// The system calls under extract's writer (ExtractWriter.cpp holds the checks, the order of the
// steps and the messages): ExtractWriterPosix.cpp and ExtractWriterWindows.cpp implement them.
// Each call that fails raises ToolError naming the path it was given (or `shownAs`).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/ToolError.h"

namespace spriteloom::compiler::extract_system {

// What stands at a path, the path itself looked at (a link is not followed).
enum class EntryKind { Missing, Link, Folder, File, Other };
EntryKind KindOf(const std::filesystem::path& path);

// Raises the system's refusal when the file at `path` may not be written.
void CheckWritable(const std::filesystem::path& path);

// Makes the folder unless it is there.
void MakeFolder(const std::filesystem::path& folder, const std::filesystem::path& shownAs);

// A file made new (never over one that exists, never through a link), written and closed.
class NewFile {
public:
    NewFile(const std::filesystem::path& path, const std::filesystem::path& shownAs);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    void Write(const std::uint8_t* bytes, std::size_t size);
    // Writes the pieces one after the other, gathered into few writes.
    void WriteGathered(std::span<const std::span<const std::uint8_t>> pieces);
    // Closes the file; on Windows it is flushed to the disk first.
    void Close();

private:
    int fd_ = -1;
    std::filesystem::path shownAs_;
};

// This process's id, for names that only this process makes.
unsigned long ProcessId();
// Makes `folder` for this user alone: false when something stands there already; other failures
// name `parent`.
bool MakeScratchFolder(const std::filesystem::path& folder, const std::filesystem::path& parent);

// Every file written under the scratch folder on disk before any is moved into place (on Linux
// one sync of its file system; on Windows each file was flushed as it closed).
void SyncWritten(const std::filesystem::path& scratch);

// Moves written files from the scratch folder into the output folder, making the folders on the
// way and refusing a link where one goes.
class Placer {
public:
    explicit Placer(const std::filesystem::path& outDir);
    ~Placer();
    Placer(const Placer&) = delete;
    Placer& operator=(const Placer&) = delete;

    // Moves `from` to `name` in the folders `folders` of the output folder, replacing a file
    // there only with `force`; false when the system refuses because something stands there.
    bool Move(const std::filesystem::path& from, const std::vector<std::string>& folders, const std::string& name,
              bool force, const std::filesystem::path& shownAs);
    // The moves made durable.
    void Sync();

private:
    struct Folders;  // what the system keeps of the folders opened so far
    std::filesystem::path outDir_;
    std::unique_ptr<Folders> folders_;
};

// The refusal of a link where extract makes a folder.
ToolError LinkWhereAFolderGoes(const std::filesystem::path& path);

}  // namespace spriteloom::compiler::extract_system
