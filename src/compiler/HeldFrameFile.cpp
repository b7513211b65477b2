#include "compiler/HeldFrameFile.h"

#include <algorithm>

#include "imaging/BmpFile.h"

namespace spriteloom::compiler {

namespace {

// The files held open now, by every plan of the process.
std::atomic<std::size_t> heldFiles{0};

// A file of up to this size is read whole, as imaging::ReadFrameFile reads it.
constexpr std::uint64_t kWholeRead = std::uint64_t{1} << 20;
// No frame needs more than this (the pixels of one frame stay below 256 MiB).
constexpr std::uint64_t kMostRead = imaging::MaxFramePixelBytes * 4 + (std::uint64_t{1} << 20);

}  // namespace

std::shared_ptr<HeldFrameFile> HeldFrameFile::Open(const std::filesystem::path& path, std::size_t most) {
    if (heldFiles.fetch_add(1) >= most) {
        heldFiles.fetch_sub(1);
        return nullptr;
    }
    std::shared_ptr<HeldFrameFile> held(new HeldFrameFile());
    try {
        held->file_ = std::make_unique<ReadOnlyFile>(path);
        held->head_ = imaging::ReadOpenFrameHead(*held->file_, path.string());
    } catch (...) {
        held->Close();
        throw;
    }
    return held;
}

HeldFrameFile::~HeldFrameFile() { Close(); }

void HeldFrameFile::Close() noexcept {
    if (taken_.exchange(true)) return;
    file_.reset();
    heldFiles.fetch_sub(1);
}

bool HeldFrameFile::ReadInto(PageBuffer& buffer, std::span<const std::uint8_t>& bytes) {
    if (taken_.exchange(true)) return false;
    const std::unique_ptr<ReadOnlyFile> file = std::move(file_);
    heldFiles.fetch_sub(1);
    const std::uint64_t size = file->size();
    const std::uint64_t read =
        size <= kWholeRead ? size : std::min({size, std::max(head_.fileBytes, kWholeRead), kMostRead});
    buffer.ReserveEmpty(static_cast<std::size_t>(read));
    buffer.Resize(file->ReadAt(0, buffer.data(), static_cast<std::size_t>(read)));
    bytes = buffer.bytes();
    return true;
}

}  // namespace spriteloom::compiler
