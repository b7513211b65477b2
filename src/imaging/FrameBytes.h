#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "imaging/IndexedImage.h"
#include "model/FileIo.h"

namespace spriteloom::imaging {

// Reads the frame file at `path` into `buffer` with one read, as a thread of a compile reads
// frame after frame, and returns its bytes (what the buffer held is given up; its storage is
// reused). The whole file is read, except that a BMP larger than its head says the picture needs
// is read only as far as that: a huge file named as a frame costs no more than its picture, and
// bytes after the rows are never read. Only a regular file is read ("File access denied" for
// anything else, at once). Failures raise ToolError with the tool's I/O text and the path.
// A frame inside another file (imaging/FrameReference) gives that file's bytes as this thread
// holds them (OpenFrameContainer), not copied into `buffer`: they stay until the thread opens two
// other such files, and DecodeFrameImage takes the file's layout from them without parsing it
// again.
std::span<const std::uint8_t> ReadFrameFile(const std::filesystem::path& path, PageBuffer& buffer);

// Room for `count` pixels in the picture's storage (what it holds stays): a picture kept for
// frame after frame grows here once, and a large one lies on huge pages where the system has
// them, so that filling it costs one page fault for 2 MiB instead of 512.
void ReservePixels(IndexedImage& picture, std::size_t count);

}  // namespace spriteloom::imaging
