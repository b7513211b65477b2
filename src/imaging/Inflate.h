#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <vector>

namespace spriteloom::imaging {

// Inflates one zlib stream (RFC 1950) that must hold exactly `size` bytes: nothing for a stream
// that is damaged, ends early, or holds more. Never allocates more than `size` bytes. Raises
// ToolError in a build made without zlib.
std::optional<std::vector<std::uint8_t>> InflateExactly(std::span<const std::uint8_t> stream, std::size_t size,
                                                        const std::string& path);

// `bytes` as one zlib stream (zlib's default level); nothing in a build made without zlib.
std::optional<std::vector<std::uint8_t>> DeflateBytes(std::span<const std::uint8_t> bytes);

// The most bytes a zlib stream of `streamBytes` can inflate to (deflate's ratio is at most
// 1032:1), so that a claimed size can be checked before anything is allocated.
constexpr std::uint64_t MostInflatedBytes(std::uint64_t streamBytes) { return streamBytes * 1032 + 64; }

}  // namespace spriteloom::imaging
