// The floor of taking a DEF apart: the same durable work with nothing else. Reads the DEF once
// (in reads of 1 MiB), then writes the files that extract writes, of the same names and sizes,
// into a scratch folder inside the output folder (made when missing), syncs their file system
// once, moves each into place and syncs the folders they were moved into, as extract does.
//
//   spriteloom-extract-floor DEF OUTDIR LIST
//
// LIST holds one file a line: its size in bytes, a tab, its name relative to OUTDIR ('/'
// between folders). bench/extract-vs-floor times `extract --no-check` against it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    std::fprintf(stderr, "extract-floor: %s %s: %s\n", what.c_str(), path.c_str(), std::strerror(errno));
    std::exit(1);
}

constexpr std::size_t kChunk = std::size_t{1} << 20;

struct File {
    unsigned long long size = 0;
    std::string relative;
};

// Makes every folder of `relative` under `root`.
void MakeFolders(const std::string& root, const std::string& relative) {
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
        const std::string folder = root + "/" + relative.substr(0, slash);
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) Fail("cannot make", folder);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: spriteloom-extract-floor DEF OUTDIR LIST\n");
        return 2;
    }
    const std::string def = argv[1];
    const std::string out = argv[2];
    std::vector<File> files;
    {
        std::ifstream list(argv[3]);
        if (!list) Fail("cannot read", argv[3]);
        std::string line;
        while (std::getline(list, line)) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            files.push_back({std::strtoull(line.c_str(), nullptr, 10), line.substr(tab + 1)});
        }
    }

    std::vector<unsigned char> buffer(kChunk);
    {
        const int fd = ::open(def.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) Fail("cannot open", def);
        while (true) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Fail("cannot read", def);
            if (n == 0) break;
        }
        ::close(fd);
    }
    std::memset(buffer.data(), 0, buffer.size());

    if (::mkdir(out.c_str(), 0777) != 0 && errno != EEXIST) Fail("cannot make", out);
    const std::string scratch = out + "/.extract-floor-" + std::to_string(::getpid());
    if (::mkdir(scratch.c_str(), 0700) != 0) Fail("cannot make", scratch);
    for (const File& file : files) {
        MakeFolders(scratch, file.relative);
        const std::string path = scratch + "/" + file.relative;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) Fail("cannot create", path);
        for (unsigned long long left = file.size; left > 0;) {
            const std::size_t n = left < kChunk ? static_cast<std::size_t>(left) : kChunk;
            const ssize_t w = ::write(fd, buffer.data(), n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) Fail("cannot write", path);
            left -= static_cast<unsigned long long>(w);
        }
        if (::close(fd) != 0) Fail("cannot close", path);
    }
    {
        const int fd = ::open(scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::syncfs(fd) != 0) Fail("cannot sync", scratch);
        ::close(fd);
    }

    // The moves, then each folder moved into synced once.
    std::map<std::string, int> folders;
    for (const File& file : files) {
        MakeFolders(out, file.relative);
        const std::size_t slash = file.relative.rfind('/');
        const std::string folder = out + (slash == std::string::npos ? "" : "/" + file.relative.substr(0, slash));
        if (!folders.count(folder)) {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) Fail("cannot open", folder);
            folders[folder] = fd;
        }
        const std::string from = scratch + "/" + file.relative;
        const std::string to = out + "/" + file.relative;
        if (::rename(from.c_str(), to.c_str()) != 0) Fail("cannot move into place", to);
    }
    for (const auto& [folder, fd] : folders) {
        if (::fsync(fd) != 0) Fail("cannot sync", folder);
        ::close(fd);
    }
    // What is left of the scratch folder: its subfolders, emptied by the moves, deepest first.
    std::vector<std::string> made;
    for (const File& file : files)
        for (std::size_t slash = file.relative.find('/'); slash != std::string::npos;
             slash = file.relative.find('/', slash + 1))
            made.push_back(scratch + "/" + file.relative.substr(0, slash));
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
    if (::rmdir(scratch.c_str()) != 0) Fail("cannot remove", scratch);
    return 0;
}
