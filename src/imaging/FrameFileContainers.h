#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "imaging/AsepriteFile.h"
#include "imaging/FramePicture.h"
#include "imaging/SpriteSheet.h"
#include "model/FileIo.h"
#include "model/FrameSize.h"

namespace spriteloom::imaging {

// What a file was when it was read: which file (where the system gives it), its size and the
// times of its last change (of its bytes, and where the system keeps one, of its entry). Two
// looks at one name with equal stamps see the same bytes.
struct FileStamp {
    std::optional<FileIdentity> identity;
    std::uint64_t size = 0;
    std::int64_t changed = 0;        // nanoseconds, on the system's own clock
    std::int64_t entryChanged = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file `path` names (links followed), with one look at the disk;
// nothing for anything else or nothing there.
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

// A file that holds many frames (imaging/FrameReference), read and parsed once for all of them:
// an .aseprite file with its layout (ParseAseprite), or a sprite sheet's JSON (ParseSpriteSheet)
// with the picture it names, which is decoded the first time a frame is cut from it. Frame by
// frame, only the frame's own cels are inflated and composed, or its place cut from the
// decoded sheet. Shared, unchanged, by every thread that holds it.
class FrameContainer {
public:
    const std::filesystem::path& path() const { return path_; }
    const FileStamp& stamp() const { return stamp_; }
    // The container file's bytes.
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    bool IsAseprite() const { return aseprite_.has_value(); }

    // The size of frame `number` (1-based): the canvas of an .aseprite file, a sheet frame's
    // source size. Raises ToolError naming the container for a number past its frames.
    model::FrameSize FrameSize(std::uint32_t number) const;
    // Whether the pictures its frames are cut from are true colour (an RGBA or greyscale
    // .aseprite file; a sheet's picture whose head says so).
    bool TrueColour() const;
    // The picture of frame `number` (1-based); `path` is the frame's, for messages.
    FramePicture Picture(std::uint32_t number, const std::string& path) const;

    // Whether the files it was read from still have the stamps they had then (for a sheet, its
    // picture too).
    bool Unchanged(const FileStamp& now) const;

private:
    friend std::shared_ptr<const FrameContainer> ReadFrameContainer(const std::filesystem::path&, const FileStamp&);
    FrameContainer() = default;

    // A sheet's picture: its path as the JSON names it (or why it names none that is read).
    const std::filesystem::path& SheetPicturePath() const;
    const FramePicture& SheetPicture() const;

    std::filesystem::path path_;
    FileStamp stamp_;
    std::vector<std::uint8_t> bytes_;
    std::optional<AsepriteFile> aseprite_;
    std::optional<SpriteSheet> sheet_;
    std::filesystem::path picture_;
    std::exception_ptr pictureRefused_;
    std::optional<FileStamp> pictureStamp_;  // as the JSON was read
    mutable std::mutex decoding_;
    mutable std::shared_ptr<const FramePicture> decoded_;
    mutable std::optional<bool> pictureTrueColour_;
};

// The container file `container` as it is now. A container held by this thread or any other
// whose files have not changed since they were read is taken as it is; otherwise the file is
// read and parsed again (so a file changed since, or between the plan of a compile and its
// reading, is read as it is now, never mixed with what it was). A thread holds the last two
// containers it opened until it opens others or ends: those of a compile's threads go when the
// compile's threads end. Only a regular file is read; failures raise ToolError naming the file
// (the I/O text, or the reader's refusal), and nothing is kept of a file that is refused.
std::shared_ptr<const FrameContainer> OpenFrameContainer(const std::filesystem::path& container);

// A frame path of a container (imaging/FrameReference) with the container opened as
// OpenFrameContainer opens it, one look at the disk when it is held and unchanged; nothing for a
// path that names no frame inside a regular file (it is then a plain frame file's).
struct OpenedReference {
    std::shared_ptr<const FrameContainer> container;
    std::uint32_t number = 0;  // 1-based
};
std::optional<OpenedReference> OpenFrameReference(const std::filesystem::path& frame);

// The container this thread holds whose bytes are `bytes` (the same storage, as
// OpenFrameContainer gave them); nothing for any other bytes.
std::shared_ptr<const FrameContainer> HeldFrameContainer(std::span<const std::uint8_t> bytes);

// The bytes of the file of frames `path` (an .aseprite file, a sheet's JSON) whole, refused
// from its size before any of it is read when it is larger than any such file may be (as
// OpenFrameContainer refuses it), with ToolError naming it.
std::vector<std::uint8_t> ReadFrameContainerFile(const std::filesystem::path& path);

// How many times this process has read and parsed a container file (for tests and benchmarks).
std::uint64_t FrameContainerReads();

}  // namespace spriteloom::imaging
