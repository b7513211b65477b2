#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace spriteloom::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A name in the folder; the name is text as the tool reads paths (PathFromText).
    std::filesystem::path operator/(const std::string& name) const;

    // Writes a file (creating folders on the way) and returns its path.
    std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::filesystem::path WriteText(const std::string& name, const std::string& text) const;

    // Every regular file under the folder with its bytes: for "nothing else changed" checks.
    std::map<std::string, std::vector<std::uint8_t>> Snapshot() const;

private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);

}  // namespace spriteloom::testing
