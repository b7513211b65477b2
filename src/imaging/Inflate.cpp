/*
 * Unpacks zlib streams whose unpacked size is known beforehand, and packs bytes into such streams.
 * InflateZlib feeds zlib piece by piece, then sorts the result into one outcome: exact, too long,
 * too short, damaged, followed by extra bytes, or out of memory. DeflateBytes packs in a single
 * call.
 */
#include "imaging/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace spriteloom::imaging {

Inflated InflateZlib(std::span<const std::uint8_t> stream, std::size_t size) {
    Inflated result;
    std::vector<std::uint8_t> out(size);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        result.outcome = Inflated::Outcome::OutOfMemory;
        return result;
    }
    // zlib counts in uInt: the input and the output are handed over in pieces it can count,
    // then one spare byte past the end, which only a stream that holds too much writes.
    const std::uint8_t* in = stream.data();
    std::size_t inLeft = stream.size();
    std::uint8_t* outAt = out.data();
    std::size_t outLeft = size;
    std::uint8_t spare = 0;
    bool spareGiven = false;
    int status = Z_OK;
    for (;;) {
        if (z.avail_in == 0 && inLeft > 0) {
            const auto n = static_cast<uInt>(std::min<std::size_t>(inLeft, UINT_MAX));
            // zlib declares next_in without const by default, but inflate does not write to its
            // input.
            z.next_in = const_cast<Bytef*>(in);
            z.avail_in = n;
            in += n;
            inLeft -= n;
        }
        if (z.avail_out == 0) {
            // A size of 0 goes straight to the spare byte. That byte also gives inflate room to go
            // on to the stream's end once the output is full.
            if (outLeft > 0) {
                const auto n = static_cast<uInt>(std::min<std::size_t>(outLeft, UINT_MAX));
                z.next_out = outAt;
                z.avail_out = n;
                outAt += n;
                outLeft -= n;
            } else if (!spareGiven) {
                z.next_out = &spare;
                z.avail_out = 1;
                spareGiven = true;
            } else {
                break;  // the spare byte is written
            }
        }
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK) break;  // the end, damage, or no progress (Z_BUF_ERROR: cut short)
    }
    const std::size_t got = static_cast<std::size_t>(z.total_out);
    // Unread input is what zlib still holds plus what it was not yet given.
    const std::size_t after = z.avail_in + inLeft;
    inflateEnd(&z);
    using Outcome = Inflated::Outcome;
    if (status == Z_MEM_ERROR) {
        result.outcome = Outcome::OutOfMemory;
    } else if (got > size) {
        result.outcome = Outcome::MoreThanSize;
    } else if (status != Z_STREAM_END) {
        result.outcome = Outcome::Damaged;
    } else if (got < size) {
        result.outcome = Outcome::LessThanSize;
        result.got = got;
    } else if (after > 0) {
        result.outcome = Outcome::BytesAfter;
        result.after = after;
    } else {
        result.outcome = Outcome::Exact;
        result.bytes = std::move(out);
    }
    return result;
}

std::optional<std::vector<std::uint8_t>> DeflateBytes(std::span<const std::uint8_t> bytes) {
    // compressBound gives the worst case, so the buffer is large enough for any input. compress
    // then replaces `size` with the length used, and the vector is cut to it.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    if (compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK) return std::nullopt;
    out.resize(size);
    return out;
}

}  // namespace spriteloom::imaging
