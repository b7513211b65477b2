/*
 * Creates a scratch folder for a test, fills it with files and deletes it again when the object
 * goes out of scope. The constructor settles the one shared state, the folder's path, and the
 * other members build on it. Text goes through the byte routines in both directions, so what a
 * test writes is what it reads back.
 */
#include "support/TempDir.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "model/PathText.h"

namespace spriteloom::testing {

TempDir::TempDir() {
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("spriteloom-test-" + std::to_string(rd()) + std::to_string(rd()));
        // A name that already exists as a folder yields false, and the loop draws another one. A
        // folder made by someone else is therefore not adopted, which matters because the
        // destructor deletes everything in it.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

// The error_code overloads keep a failed cleanup from throwing a filesystem error out of the
// destructor.
TempDir::~TempDir() {
    std::error_code ec;
    // Restore write access where a test took it away, so the folder can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The walk yields a folder before it descends into it, so access is back by the time
        // increment opens that folder.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    // The walk does not yield the root folder itself, so it is handled separately.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::operator/(const std::string& name) const { return path_ / PathFromText(name); }

std::filesystem::path TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    auto p = *this / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
    return p;
}

std::filesystem::path TempDir::WriteText(const std::string& name, const std::string& text) const {
    return Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::map<std::string, std::vector<std::uint8_t>> TempDir::Snapshot() const {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
        if (entry.is_regular_file()) {
            // Keys are relative with forward slashes, such as "frames/a.bmp", so tests can name
            // them alike on each platform.
            files[std::filesystem::relative(entry.path(), path_).generic_string()] = ReadBytes(entry.path());
        }
    }
    return files;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const std::filesystem::path& path) {
    auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace spriteloom::testing
