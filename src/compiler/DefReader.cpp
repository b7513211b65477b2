#include "compiler/DefReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

#include "model/FileIo.h"
#include "model/LittleEndian.h"
#include "model/Processors.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

// Where the bytes come from: a file read piece by piece, or bytes held in memory. Every read is
// of bytes that the index has shown to lie inside the file.
class DefReader::Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // `count` bytes from `offset`, in `buffer` or wherever they already are; valid until the next
    // read into the same buffer.
    virtual std::span<const std::uint8_t> Read(std::uint64_t offset, std::size_t count, PageBuffer& buffer) = 0;
    // The whole file when it is held in memory; else nothing, and ReadInto reads it.
    virtual const std::uint8_t* Memory() const = 0;
    // Exactly `count` bytes from `offset` into `into` (a file cut meanwhile fails).
    virtual void ReadInto(std::uint64_t offset, std::uint8_t* into, std::size_t count) = 0;
};

namespace {

using std::to_string;

using model::GetLe32;

class MemorySource : public DefReader::Source {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::span<const std::uint8_t> Read(std::uint64_t offset, std::size_t count, PageBuffer&) override {
        return bytes_.subspan(static_cast<std::size_t>(offset), count);
    }
    const std::uint8_t* Memory() const override { return bytes_.data(); }
    void ReadInto(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
        std::memcpy(into, bytes_.data() + offset, count);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

class FileSource : public DefReader::Source {
public:
    explicit FileSource(const std::filesystem::path& path) : file_(path), path_(path.string()) {}
    std::uint64_t size() const override { return file_.size(); }
    std::span<const std::uint8_t> Read(std::uint64_t offset, std::size_t count, PageBuffer& buffer) override {
        // Never zero-filled and nothing of the last read copied: the read writes every byte.
        buffer.ReserveEmpty(count);
        buffer.Resize(count);
        ReadInto(offset, buffer.data(), count);
        return buffer.bytes();
    }
    const std::uint8_t* Memory() const override { return nullptr; }
    void ReadInto(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
        // A file cut while it is read ends short.
        if (file_.ReadAt(offset, into, count) < count) throw ReadBeyondEndOfFile(path_);
    }

private:
    ReadOnlyFile file_;
    std::string path_;
};

// Reads a file front to back in pieces of at least `piece` bytes, so that the many small reads
// of the index (group heads, names, offsets, record heads and records that follow one another)
// cost one system call a piece. Bytes asked for that start inside the piece held but run past
// it are kept and only the rest is read, so nothing is read twice while the reads move forward.
// Every read is of bytes the caller has shown to lie inside the file.
class ReadAhead {
public:
    ReadAhead(DefReader::Source& source, std::size_t piece) : source_(source), piece_(piece) {}

    std::span<const std::uint8_t> Get(std::uint64_t at, std::size_t count) {
        if (const std::uint8_t* memory = source_.Memory()) return {memory + at, count};
        if (at >= start_ && at - start_ <= held_ && count <= held_ - (at - start_))
            return {buffer_.data() + (at - start_), count};
        const std::uint64_t left = source_.size() - at;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, std::max(count, piece_)));
        std::size_t keep = 0;
        if (at >= start_ && at - start_ < held_) {
            keep = static_cast<std::size_t>(held_ - (at - start_));
            std::memmove(buffer_.data(), buffer_.data() + (at - start_), keep);
        }
        held_ = 0;
        buffer_.Resize(keep);
        buffer_.Reserve(want);
        source_.ReadInto(at + keep, buffer_.data() + keep, want - keep);
        start_ = at;
        held_ = want;
        return {buffer_.data(), count};
    }

private:
    DefReader::Source& source_;
    const std::size_t piece_;
    PageBuffer buffer_;
    std::uint64_t start_ = 0;
    std::size_t held_ = 0;
};

// Groups and frames count from 0 in the code and from 1 in messages.
std::string GroupText(std::size_t group) { return "Group " + to_string(group + 1); }
std::string FrameText(std::size_t group, std::size_t frame) {
    return GroupText(group) + ", frame " + to_string(frame + 1);
}

// "The record ..." after "Group 1, frame 2: " reads "the record ...".
std::string Lowered(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

std::size_t DefFile::FrameCount() const {
    std::size_t n = 0;
    for (const DefGroup& g : groups) n += g.frames.size();
    return n;
}

DefReader::DefReader(const std::filesystem::path& path)
    : source_(std::make_unique<FileSource>(path)), path_(path.string()) {
    ReadIndex();
}

DefReader::DefReader(std::span<const std::uint8_t> bytes, std::string path)
    : source_(std::make_unique<MemorySource>(bytes)), path_(std::move(path)) {
    ReadIndex();
}

// The destructor and the moves are defined here because Source is a complete type at this point,
// which deleting it through source_ requires.
DefReader::~DefReader() = default;
DefReader::DefReader(DefReader&&) noexcept = default;
DefReader& DefReader::operator=(DefReader&&) noexcept = default;

namespace {

// The group blocks are read ahead in pieces of this size, the records in pieces of the larger
// (about what a core's cache holds: a record is walked just after it is read).
constexpr std::size_t kBlockPiece = std::size_t{64} << 10;
constexpr std::size_t kRecordPiece = std::size_t{256} << 10;
// The records are read and checked on several threads when they take this much of the file
// each, on at most kMostThreads (past four the threads wait for the page cache more than they
// gain).
constexpr std::uint64_t kBytesPerThread = std::uint64_t{4} << 20;
constexpr int kMostThreads = 4;

// A frame of the list as the index reads it: the frame and where it stands.
struct Slot {
    DefFrame* frame = nullptr;
    std::uint32_t group = 0;
    std::uint32_t index = 0;  // in its group
};

// The first failure met among a run of frames: the index's (an offset, a length, a read) or a
// record's data (`damage`), by the place of the frame in the list.
struct Failures {
    std::size_t indexAt = SIZE_MAX;
    std::exception_ptr index;
    std::size_t damageAt = SIZE_MAX;
    std::optional<ToolError> damage;

    void Index(std::size_t at, std::exception_ptr e) {
        if (at < indexAt) {
            indexAt = at;
            index = std::move(e);
        }
    }
    void Merge(Failures&& other) {
        if (other.index) Index(other.indexAt, std::move(other.index));
        if (other.damage && other.damageAt < damageAt) {
            damageAt = other.damageAt;
            damage = std::move(other.damage);
        }
    }
};

// Reads the head of each frame's record in slots [from, to), checks that the record lies in the
// file and checks its data as the decoder reads it, without making its pixels. With `distinct`
// every slot has a record of its own (the offsets rise); else a frame whose record an earlier
// one has takes its head from there and the record is checked once. Stops at the first failure
// of the index; after the first damaged record only the index is read on.
Failures ReadRecords(DefReader::Source& source, const std::string& path, std::vector<Slot>& slots, std::size_t from,
                     std::size_t to, bool distinct) {
    Failures out;
    const std::uint64_t size = source.size();
    ReadAhead records(source, kRecordPiece);
    std::unordered_map<std::uint32_t, const DefFrame*> firstAt;  // offset -> the first frame there
    for (std::size_t i = from; i < to; ++i) {
        const Slot& slot = slots[i];
        DefFrame& frame = *slot.frame;
        try {
            if (!distinct) {
                const auto [known, fresh] = firstAt.emplace(frame.offset, &frame);
                if (!fresh) {
                    frame.head = known->second->head;
                    frame.recordSize = known->second->recordSize;
                    continue;
                }
            }
            const std::uint64_t at = frame.offset;
            frame.head = encoders::ReadHead(records.Get(at, encoders::FrameRecordHeadSize).data());
            const std::uint64_t recordSize = encoders::FrameRecordHeadSize + std::uint64_t{frame.head.dataSize};
            // A file past 4 GiB (a sparse one) may have room for a record no DEF can hold, whose
            // size would not fit the 32 bits it is kept in.
            if (at + recordSize > MaxDefSize && at + recordSize <= size)
                throw ToolError(FrameText(slot.group, slot.index) + ": the record of " + to_string(recordSize) +
                                    " bytes at offset " + to_string(at) +
                                    " ends past the 4 GiB that a DEF's 32-bit offsets can address",
                                path);
            if (at + recordSize > size)
                throw ToolError(FrameText(slot.group, slot.index) + ": the record of " + to_string(recordSize) +
                                    " bytes at offset " + to_string(at) + " runs past the end of the file (size " +
                                    to_string(size) + ")",
                                path);
            frame.recordSize = static_cast<std::uint32_t>(recordSize);
            if (out.damage) continue;
            try {
                encoders::CheckFrameRecord(records.Get(at, frame.recordSize));
            } catch (const ToolError& e) {
                out.damageAt = i;
                out.damage.emplace(FrameText(slot.group, slot.index) + " (record at offset " +
                                       to_string(frame.offset) + "): " + Lowered(e.text()),
                                   path);
            }
        } catch (...) {
            out.Index(i, std::current_exception());
            return out;
        }
    }
    return out;
}

}  // namespace

void RunOnThreads(std::size_t runs, const std::function<void(std::size_t)>& run) {
    std::vector<std::thread> workers;
    workers.reserve(runs);
    for (std::size_t t = 1; t < runs; ++t) {
        try {
            workers.emplace_back(run, t);
        } catch (const std::system_error&) {
            run(t);  // no thread to be had: this one does the run
        }
    }
    if (runs > 0) run(0);
    for (std::thread& w : workers) w.join();
}

std::vector<std::size_t> RecordRuns(const std::vector<std::uint32_t>& offsets) {
    const std::size_t n = offsets.size();
    bool rising = true;
    for (std::size_t i = 1; i < n && rising; ++i) rising = offsets[i] > offsets[i - 1];
    const std::uint64_t spanned = n == 0 ? 0 : std::uint64_t{offsets.back()} - offsets.front();
    const std::uint64_t most = static_cast<std::uint64_t>(std::min(kMostThreads, model::AvailableProcessors()));
    const std::uint64_t threads = rising ? std::clamp<std::uint64_t>(std::min(spanned / kBytesPerThread, most), 1, most) : 1;
    // Runs of about the same bytes.
    std::vector<std::size_t> bounds{0};
    for (std::uint64_t t = 1; t < threads; ++t) {
        const std::uint64_t target = offsets.front() + spanned * t / threads;
        const auto at = std::lower_bound(offsets.begin() + static_cast<std::ptrdiff_t>(bounds.back()), offsets.end(), target,
                                         [](std::uint32_t o, std::uint64_t x) { return o < x; });
        bounds.push_back(static_cast<std::size_t>(at - offsets.begin()));
    }
    bounds.push_back(n);
    return bounds;
}

void DefReader::ReadIndex() {
    const std::uint64_t size = source_->size();
    auto sizeText = [&] { return " (size " + to_string(size) + ")"; };
    auto fail = [&](const std::string& text) { throw ToolError(text, path_); };

    if (size < DefHeaderSize)
        fail("The file is " + to_string(size) + " bytes long, shorter than the 784-byte DEF header");
    DefFile& def = def_;
    def.fileSize = size;
    std::uint32_t groupCount = 0;
    {
        const std::span<const std::uint8_t> header = source_->Read(0, DefHeaderSize, buffer_);
        def.defType = GetLe32(header.data());
        def.width = GetLe32(header.data() + 4);
        def.height = GetLe32(header.data() + 8);
        groupCount = GetLe32(header.data() + 12);
        std::copy_n(header.data() + 16, def.paletteRgb.size(), def.paletteRgb.begin());
        def.palette = BmpPaletteFromDef(def.paletteRgb);
        buffer_ = PageBuffer();
    }

    // First the heads of the group blocks alone: where each block lies and where they end. Each
    // is checked to lie within the file before it is read, so a count far beyond the file fails
    // at the first block that does not fit, and nothing is kept for a frame before every block
    // is known to fit.
    std::vector<std::uint32_t> frameCounts;  // of each group
    // The group blocks of most DEFs fit in one piece: then that one read serves the heads, the
    // names and the offsets alike.
    ReadAhead blocks(*source_, kBlockPiece);
    {
        ReadAhead& heads = blocks;
        std::uint64_t frameCount = 0;
        std::uint64_t pos = DefHeaderSize;
        for (std::uint32_t g = 0; g < groupCount; ++g) {
            if (pos + GroupBlockHeadSize > size)
                fail(GroupText(g) + " of " + to_string(groupCount) + ": its block at offset " + to_string(pos) +
                     " runs past the end of the file" + sizeText());
            const std::span<const std::uint8_t> head = heads.Get(pos, GroupBlockHeadSize);
            DefGroup group;
            group.blockOffset = static_cast<std::uint32_t>(pos);
            group.id = GetLe32(head.data());
            const std::uint32_t frames = GetLe32(head.data() + 4);
            const std::uint64_t blockSize = GroupBlockHeadSize + std::uint64_t{GroupBlockBytesPerFrame} * frames;
            if (pos + blockSize > size)
                fail(GroupText(g) + ": its " + to_string(frames) + " frames need a block of " + to_string(blockSize) +
                     " bytes at offset " + to_string(pos) + ", which runs past the end of the file" + sizeText());
            def.groups.push_back(std::move(group));
            frameCounts.push_back(frames);
            frameCount += frames;
            pos += blockSize;
            // No record offset reaches past 4 GiB: blocks that end there leave no room for a
            // record, however large the file.
            if (pos > MaxDefSize)
                fail(GroupText(g) + ": the group blocks of " + to_string(frameCount) + " frames end at offset " +
                     to_string(pos) + ", past the 4 GiB that the 32-bit record offsets of a DEF can address");
        }
        def.groupBlocksEnd = pos;
    }

    // Then each frame's name and record offset, in list order, each offset checked as it is
    // read: a frame is kept only where the file has room for its record's head, so that memory
    // follows what the file holds, never what a count claims. The first offset that fails stops
    // the reading; it is reported once the frames before it have shown no failure of their own.
    Failures failures;
    std::vector<Slot> slots;
    {
        const bool onePiece = def.groupBlocksEnd - DefHeaderSize <= kBlockPiece;
        ReadAhead ownNames(*source_, kBlockPiece), ownOffsets(*source_, kBlockPiece);
        ReadAhead& names = onePiece ? blocks : ownNames;
        ReadAhead& offsets = onePiece ? blocks : ownOffsets;
        bool stopped = false;
        std::size_t kept = 0;  // frames kept so far, of all groups
        for (std::size_t g = 0; g < def.groups.size() && !stopped; ++g) {
            const std::uint32_t frames = frameCounts[g];
            const std::uint64_t namesAt = def.groups[g].blockOffset + GroupBlockHeadSize;
            const std::uint64_t offsetsAt = namesAt + std::uint64_t{FrameNameSize} * frames;
            std::vector<DefFrame>& list = def.groups[g].frames;
            list.reserve(std::min<std::uint32_t>(frames, 1u << 16));
            for (std::uint32_t f = 0; f < frames; ++f) {
                const std::uint64_t at = GetLe32(offsets.Get(offsetsAt + std::uint64_t{4} * f, 4).data());
                std::string bad;
                if (at < def.groupBlocksEnd)
                    bad = "the record offset " + to_string(at) +
                          " lies inside the header and group blocks, which end at offset " +
                          to_string(def.groupBlocksEnd);
                else if (at + encoders::FrameRecordHeadSize > size)
                    bad = "the record at offset " + to_string(at) + " runs past the end of the file" + sizeText();
                if (!bad.empty()) {
                    failures.Index(kept,
                                   std::make_exception_ptr(ToolError(FrameText(g, f) + ": " + bad, path_)));
                    stopped = true;
                    break;
                }
                DefFrame& frame = list.emplace_back();
                ++kept;
                const char* name = reinterpret_cast<const char*>(
                    names.Get(namesAt + std::uint64_t{FrameNameSize} * f, FrameNameSize).data());
                std::size_t length = 0;
                while (length < FrameNameSize && name[length] != '\0') ++length;
                frame.name.assign(name, length);
                frame.offset = static_cast<std::uint32_t>(at);
            }
        }
        for (std::size_t g = 0; g < def.groups.size(); ++g)
            for (std::size_t f = 0; f < def.groups[g].frames.size(); ++f)
                slots.push_back({&def.groups[g].frames[f], static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(f)});
    }

    // Then the records. While the offsets rise (as this tool writes them) every frame has a
    // record of its own and the records lie in list order, so runs of them are read and checked
    // on threads of their own; else on this thread, each record once.
    std::vector<std::uint32_t> recordOffsets;
    recordOffsets.reserve(slots.size());
    for (const Slot& slot : slots) recordOffsets.push_back(slot.frame->offset);
    const std::vector<std::size_t> bounds = RecordRuns(recordOffsets);
    recordOffsets = {};
    const int threads = static_cast<int>(bounds.size()) - 1;
    if (threads == 1) {
        bool rising = true;
        for (std::size_t i = 1; i < slots.size() && rising; ++i)
            rising = slots[i].frame->offset > slots[i - 1].frame->offset;
        failures.Merge(ReadRecords(*source_, path_, slots, 0, slots.size(), rising));
    } else {
        std::vector<Failures> found(static_cast<std::size_t>(threads));
        RunOnThreads(found.size(), [&](std::size_t t) {
            found[t] = ReadRecords(*source_, path_, slots, bounds[t], bounds[t + 1], true);
        });
        for (Failures& f : found) failures.Merge(std::move(f));
    }
    if (failures.index) std::rethrow_exception(failures.index);
    if (failures.damage) throw *failures.damage;
}

// The frame must come from this reader's own index, as its offset and size are used unchecked.
// Though const, the call overwrites buffer_ when the source is a file, so calls on one reader must
// not overlap.
std::span<const std::uint8_t> DefReader::Record(const DefFrame& frame) const {
    return source_->Read(frame.offset, frame.recordSize, buffer_);
}

namespace {

// Failures of a record that was checked on opening (the file changed since, or a picture too
// large to make) name the file.
template <class Work>
auto NamingTheFile(const std::string& path, Work&& work) {
    try {
        return work();
    } catch (const ToolError& e) {
        // An error that already has a detail is passed on unchanged, so a read failure that names
        // its file keeps its own wording.
        if (!e.detail().empty()) throw;
        throw ToolError(e.text(), path);
    }
}

}  // namespace

encoders::DecodedFrame DefReader::Decode(const DefFrame& frame) const {
    return NamingTheFile(path_, [&] {
        encoders::DecodedFrame decoded = encoders::DecodeFrameRecord(Record(frame));
        // The palette is stored once, in the header, so it is put on each picture after decoding.
        decoded.stored.palette = def_.palette;
        return decoded;
    });
}

imaging::IndexedImage DefReader::Canvas(const DefFrame& frame, std::uint32_t width, std::uint32_t height) const {
    return Canvas(frame, width, height, buffer_);
}

std::span<const std::uint8_t> DefReader::Record(const DefFrame& frame, PageBuffer& buffer) const {
    return source_->Read(frame.offset, frame.recordSize, buffer);
}

imaging::IndexedImage DefReader::Canvas(const DefFrame& frame, std::uint32_t width, std::uint32_t height,
                                        PageBuffer& buffer) const {
    return NamingTheFile(path_, [&] {
        imaging::IndexedImage canvas = encoders::DecodeOntoCanvas(Record(frame, buffer), width, height);
        canvas.palette = def_.palette;
        return canvas;
    });
}

encoders::StoredPixels DefReader::StoredPixelsOf(const DefFrame& frame) const {
    return NamingTheFile(path_, [&] { return encoders::FindStoredPixels(Record(frame)); });
}

bool DefReader::SameRecord(const DefFrame& a, const DefFrame& b) const {
    if (a.offset == b.offset) return true;
    if (a.recordSize != b.recordSize) return false;
    constexpr std::size_t kPiece = 64 * 1024;
    PageBuffer other;
    for (std::uint64_t done = 0; done < a.recordSize; done += kPiece) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, a.recordSize - done));
        const std::span<const std::uint8_t> x = source_->Read(a.offset + done, n, buffer_);
        const std::span<const std::uint8_t> y = source_->Read(b.offset + done, n, other);
        if (!std::equal(x.begin(), x.end(), y.begin(), y.end())) return false;
    }
    return true;
}

DefFile ReadDef(std::span<const std::uint8_t> bytes, const std::string& path) {
    // The index is returned by value, so it outlives the temporary reader. The records were still
    // checked, as that is part of opening.
    return DefReader(bytes, path).def();
}

DefFile ReadDefFile(const std::filesystem::path& path) { return DefReader(path).def(); }

}  // namespace spriteloom::compiler
