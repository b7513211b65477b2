// The floor of a compile: the same durable work with nothing else. Reads every frame file once
// (one read each, into one page-aligned buffer), then writes a file of the DEF's size to a
// temporary file beside the DEF in writes of 1 MiB, syncs it and renames it over the DEF.
//
//   spriteloom-compile-floor OUT.def SIZE LIST
//
// LIST holds the frame files, one path a line. bench/compile-vs-floor times a compile against it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    std::fprintf(stderr, "compile-floor: %s %s: %s\n", what.c_str(), path.c_str(), std::strerror(errno));
    std::exit(1);
}

constexpr std::size_t kPage = 4096;
constexpr std::size_t kChunk = std::size_t{1} << 20;

struct Buffer {
    unsigned char* data = nullptr;
    std::size_t capacity = 0;
    void Reserve(std::size_t n) {
        if (n <= capacity) return;
        std::free(data);
        capacity = (n + kPage - 1) / kPage * kPage;
        data = static_cast<unsigned char*>(std::aligned_alloc(kPage, capacity));
        if (data == nullptr) Fail("out of memory for", std::to_string(n) + " bytes");
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: spriteloom-compile-floor OUT.def SIZE LIST\n");
        return 2;
    }
    const std::string out = argv[1];
    const unsigned long long size = std::strtoull(argv[2], nullptr, 10);
    std::ifstream list(argv[3]);
    if (!list) Fail("cannot read", argv[3]);

    Buffer buffer;
    std::string path;
    while (std::getline(list, path)) {
        if (path.empty()) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) Fail("cannot open", path);
        struct stat st {};
        if (::fstat(fd, &st) != 0) Fail("cannot stat", path);
        const auto bytes = static_cast<std::size_t>(st.st_size);
        buffer.Reserve(bytes);
        std::size_t got = 0;
        while (got < bytes) {
            const ssize_t n = ::read(fd, buffer.data + got, bytes - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) Fail("cannot read", path);
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

    const std::size_t slash = out.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : out.substr(0, slash);
    const std::string name = slash == std::string::npos ? out : out.substr(slash + 1);
    const std::string temp = dir + "/." + name + ".floor-" + std::to_string(::getpid()) + ".part";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot create", temp);
    buffer.Reserve(kChunk);
    std::memset(buffer.data, 0, kChunk);
    unsigned long long left = size;
    while (left > 0) {
        const std::size_t n = left < kChunk ? static_cast<std::size_t>(left) : kChunk;
        std::size_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(fd, buffer.data + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) Fail("cannot write", temp);
            done += static_cast<std::size_t>(w);
        }
        left -= n;
    }
    if (::fsync(fd) != 0) Fail("cannot sync", temp);
    if (::close(fd) != 0) Fail("cannot close", temp);
    if (::rename(temp.c_str(), out.c_str()) != 0) Fail("cannot rename over", out);
    return 0;
}
