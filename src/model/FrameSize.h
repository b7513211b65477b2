#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace spriteloom::model {

// A frame's width and height in pixels.
struct FrameSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const FrameSize&) const = default;
};

// Reads the size of the frame file at a path (the head only); raises ToolError when the file
// cannot be read or is no frame. The rules of the list take it as an argument, so that the
// model does not depend on the picture readers.
using FrameSizeReader = std::function<FrameSize(const std::filesystem::path&)>;

}  // namespace spriteloom::model
