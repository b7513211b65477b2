#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace spriteloom::imaging {

// What one zlib stream (RFC 1950: zlib's header, deflate data, its Adler-32 check) inflated to,
// when it must hold exactly the `size` bytes its container gives.
struct Inflated {
    enum class Outcome {
        Exact,          // the whole stream, exactly `size` bytes, nothing after it: `bytes`
        Damaged,        // not a whole stream: damaged, cut short, or its check does not match
        MoreThanSize,   // inflates to more than `size` bytes (how much more is not inflated)
        LessThanSize,   // a whole stream of `got` bytes
        BytesAfter,     // a whole stream of `size` bytes, followed by `after` bytes
        OutOfMemory,    // zlib could not allocate its state
        NoZlib,         // a build made without zlib reads no stream
    };
    Outcome outcome = Outcome::Damaged;
    std::vector<std::uint8_t> bytes;
    std::size_t got = 0;
    std::size_t after = 0;
};

// Inflates `stream`, which must be one whole zlib stream of exactly `size` bytes and nothing
// else. Never allocates more than `size` bytes for the output, whatever the stream holds.
Inflated InflateZlib(std::span<const std::uint8_t> stream, std::size_t size);

// `bytes` as one zlib stream (zlib's default level); nothing in a build made without zlib.
std::optional<std::vector<std::uint8_t>> DeflateBytes(std::span<const std::uint8_t> bytes);

// The most bytes a zlib stream of `streamBytes` can inflate to (deflate's ratio is at most
// 1032:1), so that a claimed size can be checked before anything is allocated.
constexpr std::uint64_t MostInflatedBytes(std::uint64_t streamBytes) { return streamBytes * 1032 + 64; }

}  // namespace spriteloom::imaging
