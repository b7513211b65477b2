/*
 * Opens a DEF file, or its bytes in memory, checks it and hands out its frames on request. Opening
 * first builds an index of groups, frames and record heads, proving that each lies inside the
 * file, and then checks the content of the records. Later calls take a frame of that index and
 * read its record afresh through the source, so pixels are not kept. Reads from a file share one
 * buffer, so a record's bytes hold only until the next read into it.
 */
#include "compiler/DefReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "model/FileIo.h"
#include "model/LittleEndian.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

// Where the bytes come from: a file read piece by piece, or bytes held in memory. Every read is
// of bytes that the index has shown to lie inside the file.
class DefReader::Source {
public:
    // Virtual because the reader holds either kind of source through this base class.
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // `count` bytes from `offset`, in `buffer` or wherever they already are; valid until the next
    // read into the same buffer.
    virtual std::span<const std::uint8_t> Read(std::uint64_t offset, std::size_t count,
                                               std::vector<std::uint8_t>& buffer) = 0;
};

namespace {

using std::to_string;

using model::GetLe32;

// Hands out views into the caller's bytes and leaves the buffer alone. It does not own those
// bytes, so they must outlive the reader.
class MemorySource : public DefReader::Source {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::span<const std::uint8_t> Read(std::uint64_t offset, std::size_t count, std::vector<std::uint8_t>&) override {
        return bytes_.subspan(static_cast<std::size_t>(offset), count);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// Keeps the file open for as long as the reader lives, since records are read on demand after the
// index is built.
class FileSource : public DefReader::Source {
public:
    explicit FileSource(const std::filesystem::path& path) : file_(path), path_(path.string()) {}
    std::uint64_t size() const override { return file_.size(); }
    std::span<const std::uint8_t> Read(std::uint64_t offset, std::size_t count,
                                       std::vector<std::uint8_t>& buffer) override {
        // Resizing may move the buffer's storage, which is why a span from an earlier read into it
        // is no longer valid.
        buffer.resize(count);
        // A file cut while it is read ends short.
        if (file_.ReadAt(offset, buffer.data(), count) < count) throw ReadBeyondEndOfFile(path_);
        return buffer;
    }

private:
    ReadOnlyFile file_;
    std::string path_;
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
    // The order matters: CheckRecords walks the frames that ReadIndex found and relies on the
    // offsets and sizes it has proved.
    ReadIndex();
    CheckRecords();
}

DefReader::DefReader(std::span<const std::uint8_t> bytes, std::string path)
    : source_(std::make_unique<MemorySource>(bytes)), path_(std::move(path)) {
    ReadIndex();
    CheckRecords();
}

// The destructor and the moves are defined here because Source is a complete type at this point,
// which deleting it through source_ requires.
DefReader::~DefReader() = default;
DefReader::DefReader(DefReader&&) noexcept = default;
DefReader& DefReader::operator=(DefReader&&) noexcept = default;

// Fills def_ in three passes: the header, the group blocks one after another, then the record
// heads. The heads come last because a record offset can be judged only when the end of the group
// blocks is known. Each failure throws a ToolError that carries the path.
void DefReader::ReadIndex() {
    const std::uint64_t size = source_->size();
    const std::string sizeText = " (size " + to_string(size) + ")";
    auto fail = [&](const std::string& text) { throw ToolError(text, path_); };

    if (size < DefHeaderSize)
        fail("The file is " + to_string(size) + " bytes long, shorter than the 784-byte DEF header");
    DefFile& def = def_;
    def.fileSize = size;
    std::uint32_t groupCount = 0;
    {
        const std::span<const std::uint8_t> header = source_->Read(0, DefHeaderSize, buffer_);
        // The fields are copied out at once, as the span points into buffer_, which is read into
        // again for the record heads.
        def.defType = GetLe32(header.data());
        def.width = GetLe32(header.data() + 4);
        def.height = GetLe32(header.data() + 8);
        groupCount = GetLe32(header.data() + 12);
        std::copy_n(header.data() + 16, def.paletteRgb.size(), def.paletteRgb.begin());
        def.palette = BmpPaletteFromDef(def.paletteRgb);
    }

    // The group blocks, read ahead in pieces of 1 MiB (a file of many small groups costs no read
    // per group). Each is checked to lie within the file before it is read, so a count far
    // beyond the file fails at the first block that does not fit.
    std::vector<std::uint8_t> window;
    std::uint64_t windowAt = 0;
    std::span<const std::uint8_t> windowBytes;
    auto blockBytes = [&](std::uint64_t at, std::size_t count) {
        // The window starts empty, so the first call reads. Later calls are served from it until a
        // block reaches past its end.
        if (at < windowAt || at + count > windowAt + windowBytes.size()) {
            const std::uint64_t piece = std::max<std::uint64_t>(count, 1 << 20);
            windowAt = at;
            // The piece is cut at the end of the file. The caller has shown that `count` bytes
            // exist from `at`, so the cut still leaves enough: in a file of 2000 bytes the first
            // window holds the 1216 bytes from 784.
            windowBytes = source_->Read(at, static_cast<std::size_t>(std::min(size - at, piece)), window);
        }
        return windowBytes.subspan(static_cast<std::size_t>(at - windowAt), count);
    };
    std::uint64_t pos = DefHeaderSize;
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        if (pos + GroupBlockHeadSize > size)
            fail(GroupText(g) + " of " + to_string(groupCount) + ": its block at offset " + to_string(pos) +
                 " runs past the end of the file" + sizeText);
        DefGroup group;
        group.blockOffset = static_cast<std::uint32_t>(pos);
        const std::span<const std::uint8_t> head = blockBytes(pos, GroupBlockHeadSize);
        // Both words are taken from the head before blockBytes is called again, because that call
        // may refill the window and leave `head` dangling.
        group.id = GetLe32(head.data());
        const std::uint32_t frameCount = GetLe32(head.data() + 4);
        // Worked out in 64 bits, as 17 times a large 32-bit count would wrap and pass the check
        // below. Two frames need 16 + 34 = 50 bytes, so a block at 784 is followed by one at 834.
        const std::uint64_t blockSize = GroupBlockHeadSize + std::uint64_t{17} * frameCount;
        if (pos + blockSize > size)
            fail(GroupText(g) + ": its " + to_string(frameCount) + " frames need a block of " +
                 to_string(blockSize) + " bytes at offset " + to_string(pos) +
                 ", which runs past the end of the file" + sizeText);
        const std::span<const std::uint8_t> block =
            blockBytes(pos + GroupBlockHeadSize, static_cast<std::size_t>(blockSize - GroupBlockHeadSize));
        const std::uint8_t* names = block.data();
        // All names come first and then all offsets, so with two frames the offsets begin 26 bytes
        // after the names.
        const std::uint8_t* offsets = names + FrameNameSize * frameCount;
        // Resized only after the block was found to fit, so a frame count the file cannot hold
        // fails before memory is asked for it.
        group.frames.resize(frameCount);
        for (std::uint32_t f = 0; f < frameCount; ++f) {
            DefFrame& frame = group.frames[f];
            const char* name = reinterpret_cast<const char*>(names + FrameNameSize * f);
            // A name that fills all 13 bytes has no closing zero, so the scan must stop at the
            // field's width.
            std::size_t length = 0;
            while (length < FrameNameSize && name[length] != '\0') ++length;
            frame.name.assign(name, length);
            frame.offset = GetLe32(offsets + 4 * f);
        }
        def.groups.push_back(std::move(group));
        pos += blockSize;
    }
    // A file with no groups leaves this at 784, right behind the header.
    def.groupBlocksEnd = pos;

    // The heads of the records, each read once however many frames share it.
    std::unordered_map<std::uint32_t, encoders::FrameRecordHead> heads;
    for (std::size_t g = 0; g < def.groups.size(); ++g) {
        for (std::size_t f = 0; f < def.groups[g].frames.size(); ++f) {
            DefFrame& frame = def.groups[g].frames[f];
            const std::string where = FrameText(g, f) + ": ";
            const std::uint64_t at = frame.offset;
            if (at < def.groupBlocksEnd)
                fail(where + "the record offset " + to_string(at) +
                     " lies inside the header and group blocks, which end at offset " +
                     to_string(def.groupBlocksEnd));
            if (at + encoders::FrameRecordHeadSize > size)
                fail(where + "the record at offset " + to_string(at) + " runs past the end of the file" + sizeText);
            // Frames may share a record by storing the same offset. The head is then taken from
            // the map, while the size is still set for each frame.
            auto known = heads.find(frame.offset);
            if (known == heads.end())
                known = heads.emplace(frame.offset, encoders::ReadHead(source_->Read(at, encoders::FrameRecordHeadSize, buffer_).data()))
                            .first;
            frame.head = known->second;
            const std::uint64_t recordSize = encoders::FrameRecordHeadSize + std::uint64_t{frame.head.dataSize};
            // The head alone fitted above; this adds the data size it states, so that Record can
            // later read the whole record without a check of its own.
            if (at + recordSize > size)
                fail(where + "the record of " + to_string(recordSize) + " bytes at offset " + to_string(at) +
                     " runs past the end of the file" + sizeText);
            frame.recordSize = static_cast<std::uint32_t>(recordSize);
        }
    }
    // clear() keeps the capacity; shrink_to_fit() asks for the memory to be given back.
    buffer_.clear();
    buffer_.shrink_to_fit();
}

void DefReader::CheckRecords() {
    // In list order, so that the failure named is the first frame's whose record is damaged.
    std::unordered_set<std::uint32_t> checked;
    for (std::size_t g = 0; g < def_.groups.size(); ++g) {
        for (std::size_t f = 0; f < def_.groups[g].frames.size(); ++f) {
            const DefFrame& frame = def_.groups[g].frames[f];
            // insert() reports false for an offset already seen, so a shared record is checked
            // once and a failure names the first frame that uses it.
            if (!checked.insert(frame.offset).second) continue;
            try {
                encoders::CheckFrameRecord(Record(frame));
            } catch (const ToolError& e) {
                // The path becomes the error's detail, and the text gains the frame's place, as in
                // "Group 1, frame 2 (record at offset 834): ...".
                throw ToolError(FrameText(g, f) + " (record at offset " + to_string(frame.offset) +
                                    "): " + Lowered(e.text()),
                                path_);
            }
        }
    }
    // A large record read for the check need not stay.
    buffer_.clear();
    buffer_.shrink_to_fit();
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
    return NamingTheFile(path_, [&] {
        imaging::IndexedImage canvas = encoders::DecodeOntoCanvas(Record(frame), width, height);
        canvas.palette = def_.palette;
        return canvas;
    });
}

encoders::StoredPixels DefReader::StoredPixelsOf(const DefFrame& frame) const {
    return NamingTheFile(path_, [&] { return encoders::FindStoredPixels(Record(frame)); });
}

// Compares the stored bytes, head included, not the decoded pictures. Two records that encode the
// same picture differently therefore count as different.
bool DefReader::SameRecord(const DefFrame& a, const DefFrame& b) const {
    if (a.offset == b.offset) return true;
    if (a.recordSize != b.recordSize) return false;
    // Reading in pieces keeps memory small for large records and stops at the first difference. A
    // record of 150,000 bytes takes pieces of 65,536, 65,536 and 18,928.
    constexpr std::size_t kPiece = 64 * 1024;
    // The second record needs a buffer of its own, since reading it into buffer_ would overwrite
    // the piece it is compared with.
    std::vector<std::uint8_t> other;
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
