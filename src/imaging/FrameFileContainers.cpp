#include "imaging/FrameFileContainers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <system_error>

#include "imaging/BmpFile.h"
#include "imaging/FrameFile.h"
#include "imaging/FrameFileContainersSystem.h"
#include "imaging/FrameReference.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

// No container is read past this: no frame needs more (as imaging/FrameBytes reads files).
constexpr std::uint64_t kMostContainerBytes = MaxFramePixelBytes * 4 + (std::uint64_t{1} << 20);

std::atomic<std::uint64_t> containerReads{0};

// Refused whole, never read in part: a part would be refused as a file cut short (or, for a
// sheet, as JSON that ends too soon), which it is not.
void RefuseLargerThanAContainer(const ReadOnlyFile& file, const std::string& name) {
    if (file.size() > kMostContainerBytes)
        throw ToolError("The file is larger than " + std::to_string(kMostContainerBytes >> 20) +
                            " MiB, more than a file of frames may be",
                        name);
}

std::string_view TextOf(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The containers in use, by path: each slot holds the one last read (while some thread holds
// it) and serialises its reading, so that threads that start on one file together read it once.
struct Slot {
    std::mutex reading;
    std::weak_ptr<const FrameContainer> container;  // under `reading`
};

class Registry {
public:
    std::shared_ptr<Slot> SlotOf(const std::filesystem::path& path) {
        std::lock_guard<std::mutex> hold(lock_);
        auto [at, added] = slots_.try_emplace(path);
        if (added) {
            // Slots of containers nobody holds go; their files are read afresh when next used.
            for (auto it = slots_.begin(); it != slots_.end();) {
                if (it != at && it->second.use_count() == 1 && it->second->container.expired())
                    it = slots_.erase(it);
                else
                    ++it;
            }
            at->second = std::make_shared<Slot>();
        }
        return at->second;
    }

private:
    std::mutex lock_;
    std::map<std::filesystem::path, std::shared_ptr<Slot>> slots_;
};

Registry& Containers() {
    static Registry registry;
    return registry;
}

void Hold(const std::shared_ptr<const FrameContainer>& container) {
    HeldContainers& held = ThreadHeldContainers();
    auto at = std::find(held.begin(), held.end(), container);
    if (at == held.end()) at = held.end() - 1;
    std::rotate(held.begin(), at, at + 1);
    held.front() = container;
}

}  // namespace

// Reads and parses the container `path`, whose stamp was `stamp` just before. The bytes read
// must be those of that stamp: a file that changes meanwhile is read again, and refused if it
// keeps changing.
std::shared_ptr<const FrameContainer> ReadFrameContainer(const std::filesystem::path& path, const FileStamp& stamp) {
    std::shared_ptr<FrameContainer> container(new FrameContainer());
    container->path_ = path;
    container->stamp_ = stamp;
    const std::string name = path.string();
    for (int attempt = 1;; ++attempt) {
        {
            ReadOnlyFile file(path);
            RefuseLargerThanAContainer(file, name);
            container->bytes_.resize(static_cast<std::size_t>(file.size()));
            container->bytes_.resize(file.ReadAt(0, container->bytes_.data(), container->bytes_.size()));
        }
        const std::optional<FileStamp> after = StampOf(path);
        if (after && *after == container->stamp_ && container->bytes_.size() == after->size)
            break;
        if (attempt == 3) throw ToolError("The file changed each time it was read; read it again once it is saved", name);
        if (after) container->stamp_ = *after;
    }
    const std::span<const std::uint8_t> bytes = container->bytes_;
    if (HasAsepriteMagic(bytes)) {
        container->aseprite_ = ParseAseprite(bytes, name);
    } else {
        container->sheet_ = ParseSpriteSheet(TextOf(bytes), name);
        try {
            container->picture_ = SpriteSheetPicture(path, *container->sheet_);
            container->pictureStamp_ = StampOf(container->picture_);
        } catch (const ToolError&) {
            container->pictureRefused_ = std::current_exception();
        }
    }
    containerReads.fetch_add(1, std::memory_order_relaxed);
    return container;
}

model::FrameSize FrameContainer::FrameSize(std::uint32_t number) const {
    if (aseprite_) {
        if (number == 0 || number > aseprite_->frames.size())
            throw ToolError("The .aseprite file has no frame " + std::to_string(number) + " (it has " +
                                std::to_string(aseprite_->frames.size()) + ")",
                            path_.string());
        return {static_cast<std::uint32_t>(aseprite_->width), static_cast<std::uint32_t>(aseprite_->height)};
    }
    if (number == 0 || number > sheet_->frames.size())
        throw ToolError("The sprite sheet has no frame " + std::to_string(number) + " (it has " +
                            std::to_string(sheet_->frames.size()) + ")",
                        path_.string());
    const SheetFrame& frame = sheet_->frames[number - 1];
    return {static_cast<std::uint32_t>(frame.sourceWidth), static_cast<std::uint32_t>(frame.sourceHeight)};
}

const std::filesystem::path& FrameContainer::SheetPicturePath() const {
    if (pictureRefused_) std::rethrow_exception(pictureRefused_);
    return picture_;
}

bool FrameContainer::TrueColour() const {
    if (aseprite_) return aseprite_->depth != 8;
    const std::filesystem::path& picture = SheetPicturePath();
    std::lock_guard<std::mutex> hold(decoding_);
    if (decoded_) return decoded_->trueColour;
    if (!pictureTrueColour_) pictureTrueColour_ = ReadFrameHead(picture).trueColour;
    return *pictureTrueColour_;
}

const FramePicture& FrameContainer::SheetPicture() const {
    const std::filesystem::path& picture = SheetPicturePath();
    std::lock_guard<std::mutex> hold(decoding_);
    if (!decoded_) {
        auto read = std::make_shared<FramePicture>(ReadFramePicture(picture));
        // The picture must be the one the JSON was read with, not one written since.
        if (StampOf(picture) != pictureStamp_)
            throw ToolError("Sprite sheet: its picture \"" + sheet_->image + "\" changed while it was read; read it again",
                            path_.string());
        decoded_ = std::move(read);
    }
    return *decoded_;
}

FramePicture FrameContainer::Picture(std::uint32_t number, const std::string& path) const {
    if (aseprite_) {
        if (number == 0) FrameSize(number);
        return ComposeAsepriteFrame(*aseprite_, bytes_, number - 1, path_.string());
    }
    if (number == 0) FrameSize(number);
    return CutSheetFrame(*sheet_, SheetPicture(), number - 1, path);
}

bool FrameContainer::Unchanged(const FileStamp& now) const {
    if (now != stamp_) return false;
    if (!sheet_ || pictureRefused_) return true;
    return StampOf(picture_) == pictureStamp_;
}

namespace {

std::shared_ptr<const FrameContainer> OpenStamped(const std::filesystem::path& path, const FileStamp& stamp) {
    for (const std::shared_ptr<const FrameContainer>& mine : ThreadHeldContainers()) {
        if (mine && mine->path() == path && mine->Unchanged(stamp)) {
            const std::shared_ptr<const FrameContainer> found = mine;
            Hold(found);
            return found;
        }
    }
    const std::shared_ptr<Slot> slot = Containers().SlotOf(path);
    std::shared_ptr<const FrameContainer> container;
    {
        std::lock_guard<std::mutex> reading(slot->reading);
        container = slot->container.lock();
        if (!container || !container->Unchanged(stamp)) {
            container = ReadFrameContainer(path, stamp);
            slot->container = container;
        }
    }
    Hold(container);
    return container;
}

}  // namespace

std::shared_ptr<const FrameContainer> OpenFrameContainer(const std::filesystem::path& path) {
    std::optional<FileStamp> stamp = StampOf(path);
    if (!stamp) {
        // Refused with the I/O text for what is there (or is not).
        ReadOnlyFile refused(path);
        stamp = StampOf(path);
        if (!stamp) throw ToolError("File access denied", path.string());
    }
    return OpenStamped(path, *stamp);
}

std::optional<OpenedReference> OpenFrameReference(const std::filesystem::path& frame) {
    const std::optional<FrameReference> reference = FrameReferenceByName(frame);
    if (!reference) return std::nullopt;
    const std::optional<FileStamp> stamp = StampOf(reference->container);
    if (!stamp) return std::nullopt;
    return OpenedReference{OpenStamped(reference->container, *stamp), reference->number};
}

std::shared_ptr<const FrameContainer> HeldFrameContainer(std::span<const std::uint8_t> bytes) {
    for (const std::shared_ptr<const FrameContainer>& mine : ThreadHeldContainers())
        if (mine && mine->bytes().data() == bytes.data() && mine->bytes().size() == bytes.size()) return mine;
    return nullptr;
}

// Declared with the frame paths (imaging/FrameReference): a container this thread holds is
// known without looking at the disk again.
std::filesystem::path StoredFrameFile(const std::filesystem::path& path) {
    const std::optional<FrameReference> named = FrameReferenceByName(path);
    if (!named) return path;
    for (const std::shared_ptr<const FrameContainer>& mine : ThreadHeldContainers())
        if (mine && mine->path() == named->container) return named->container;
    return ParseFrameReference(path) ? named->container : path;
}

std::vector<std::uint8_t> ReadFrameContainerFile(const std::filesystem::path& path) {
    ReadOnlyFile file(path);
    RefuseLargerThanAContainer(file, path.string());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
}

std::uint64_t FrameContainerReads() { return containerReads.load(std::memory_order_relaxed); }

}  // namespace spriteloom::imaging
