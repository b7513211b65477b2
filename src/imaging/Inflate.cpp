#include "imaging/Inflate.h"

#include <zlib.h>

namespace spriteloom::imaging {

std::optional<std::vector<std::uint8_t>> InflateExactly(std::span<const std::uint8_t> stream, std::size_t size,
                                                        const std::string&) {
    if (stream.size() > UINT32_MAX || size > UINT32_MAX - 1) return std::nullopt;
    std::vector<std::uint8_t> out(size);
    std::uint8_t spare = 0;  // one byte past the end: a stream that writes it holds too much
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(size);
    int status = Z_OK;
    while (status == Z_OK) {
        if (z.avail_out == 0) {
            if (z.total_out > size) break;
            z.next_out = &spare;
            z.avail_out = 1;
        }
        status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_BUF_ERROR) break;
    }
    const bool exact = status == Z_STREAM_END && z.total_out == size;
    inflateEnd(&z);
    if (!exact) return std::nullopt;
    return out;
}

std::optional<std::vector<std::uint8_t>> DeflateBytes(std::span<const std::uint8_t> bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    if (compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK) return std::nullopt;
    out.resize(size);
    return out;
}

}  // namespace spriteloom::imaging
