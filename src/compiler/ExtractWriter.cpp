// Extract's all-or-nothing writer: the checks before anything is written, the scratch folder,
// the order of the steps and the messages. The system calls under it are in
// ExtractWriterPosix.cpp and ExtractWriterWindows.cpp (ExtractWriterSystem.h).
#include "compiler/ExtractWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "compiler/ExtractWriterSystem.h"
#include "imaging/BmpFile.h"
#include "model/FileIo.h"
#include "model/LittleEndian.h"
#include "model/Processors.h"
#include "model/PathText.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace fs = std::filesystem;
using extract_system::EntryKind;

namespace {

// The folders and the file name of a relative name ("2/a.bmp": {"2"}, "a.bmp").
struct Parts {
    std::vector<std::string> folders;
    std::string name;
};

Parts Split(const std::string& relative) {
    Parts parts;
    std::size_t from = 0;
    for (std::size_t slash; (slash = relative.find('/', from)) != std::string::npos; from = slash + 1)
        parts.folders.push_back(relative.substr(from, slash - from));
    parts.name = relative.substr(from);
    return parts;
}

// Every file of the plan, the pictures first and the project last.
std::vector<std::string> RelativesOf(const ExtractPlan& plan) {
    std::vector<std::string> out;
    for (const ExtractPicture& p : plan.pictures) out.push_back(p.relative);
    out.push_back(plan.project.relative);
    return out;
}

const char kNoLinks[] = "; extract never writes through a link";

// Checks where `relative` goes in the output folder before anything is written.
void CheckTarget(const fs::path& outDir, const std::string& relative, bool force) {
    const Parts parts = Split(relative);
    fs::path at = outDir;
    for (const std::string& folder : parts.folders) {
        at /= PathFromText(folder);
        const EntryKind kind = extract_system::KindOf(at);
        if (kind == EntryKind::Missing) return;  // made by extract, and everything in it
        if (kind == EntryKind::Link) throw extract_system::LinkWhereAFolderGoes(at);
        if (kind != EntryKind::Folder) throw ToolError("A file stands where extract makes a folder", at.string());
    }
    const fs::path target = at / PathFromText(parts.name);
    const EntryKind kind = extract_system::KindOf(target);
    if (kind == EntryKind::Missing) return;
    if (kind == EntryKind::Link)
        throw ToolError(std::string("A symbolic link stands where extract writes a file") + kNoLinks, target.string());
    if (kind == EntryKind::Folder) throw ToolError("A folder stands where extract writes a file", target.string());
    if (kind != EntryKind::File)
        throw ToolError("Something other than a file stands where extract writes one (--force replaces only files)",
                        target.string());
    if (!force)
        throw ToolError("A file extract would write already exists; nothing was written (--force replaces "
                        "the files extract writes, and only those)",
                        target.string());
    // A file made read-only stays, as it would for a plain write.
    extract_system::CheckWritable(target);
}

// Creates a new file (every folder on the way made) under `root`; failures name `shownAs`.
extract_system::NewFile CreateNew(const fs::path& root, const std::string& relative, const fs::path& shownAs) {
    const Parts parts = Split(relative);
    fs::path folder = root;
    for (const std::string& f : parts.folders) {
        folder /= PathFromText(f);
        extract_system::MakeFolder(folder, shownAs);
    }
    return extract_system::NewFile(folder / PathFromText(parts.name), shownAs);
}

// Writes a new file under `root`.
void WriteNew(const fs::path& root, const std::string& relative, std::span<const std::uint8_t> bytes,
              const fs::path& shownAs) {
    extract_system::NewFile file = CreateNew(root, relative, shownAs);
    file.Write(bytes.data(), bytes.size());
    file.Close();
}

// Writes a new file under `root` holding what the file `from` there holds, a piece at a time.
void CopyNew(const fs::path& root, const std::string& from, const std::string& relative, const fs::path& shownAs) {
    ReadOnlyFile source(root / PathFromText(from));
    extract_system::NewFile file = CreateNew(root, relative, shownAs);
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(1 << 20, source.size())));
    for (std::uint64_t done = 0; done < source.size();) {
        const std::size_t n = source.ReadAt(done, piece.data(), piece.size());
        if (n == 0) throw ReadBeyondEndOfFile((root / PathFromText(from)).string());
        file.Write(piece.data(), n);
        done += n;
    }
    file.Close();
}

// Writes `picture` as the 8-bit BMP file that PictureFileBytes makes of it (header, palette,
// the rows bottom-up, each padded to 4 bytes), the rows straight from the picture; `pieces` is
// kept from file to file.
void WriteBmpNew(const fs::path& root, const std::string& relative, const imaging::IndexedImage& picture,
                 const fs::path& shownAs, std::vector<std::span<const std::uint8_t>>& pieces) {
    const std::uint32_t w = static_cast<std::uint32_t>(picture.width);
    const std::uint32_t h = static_cast<std::uint32_t>(picture.height);
    const std::uint32_t stride = imaging::RowStride(w);
    const std::uint32_t pixelBytes = stride * h;
    std::vector<std::uint8_t> head;
    head.reserve(1078);
    head.push_back('B');
    head.push_back('M');
    model::AppendLe32(head, 1078 + pixelBytes);
    model::AppendLe32(head, 0);  // two reserved words
    model::AppendLe32(head, 1078);
    model::AppendLe32(head, 40);
    model::AppendLe32(head, w);
    model::AppendLe32(head, h);
    model::AppendLe16(head, 1);
    model::AppendLe16(head, 8);
    model::AppendLe32(head, 0);
    model::AppendLe32(head, pixelBytes);
    model::AppendLe32(head, 2835);
    model::AppendLe32(head, 2835);
    model::AppendLe32(head, 256);
    model::AppendLe32(head, 0);
    head.insert(head.end(), picture.palette.begin(), picture.palette.end());
    static constexpr std::uint8_t kPad[4] = {};
    pieces.clear();
    pieces.emplace_back(head);
    for (std::uint32_t y = h; y-- > 0;) {
        pieces.emplace_back(picture.pixels.data() + std::size_t{y} * w, w);
        if (stride > w) pieces.emplace_back(kPad, stride - w);
    }
    extract_system::NewFile file = CreateNew(root, relative, shownAs);
    file.WriteGathered(pieces);
    file.Close();
}

// Pictures are made and written on this many threads at most (past four they mostly wait for
// the file system), and only where there are this many bytes to write for each.
constexpr int kMostWriters = 4;
constexpr std::uint64_t kBytesPerWriter = std::uint64_t{1} << 20;

// Decodes the pictures `made` and writes each into the scratch folder, on a few threads that
// take the next picture in turn, each with a record buffer of its own. The first failure in
// plan order among those met is raised once every thread has stopped (the others stop at their
// next picture).
void WritePictures(const ExtractPlan& plan, const DefReader& def, const std::vector<const ExtractPicture*>& made,
                   const fs::path& scratch) {
    std::uint64_t bytes = 0;
    for (const ExtractPicture* p : made) bytes += p->fileSize;
    const int threads = static_cast<int>(std::clamp<std::uint64_t>(
        std::min<std::uint64_t>({bytes / kBytesPerWriter, made.size(),
                                 static_cast<std::uint64_t>(std::min(kMostWriters, model::AvailableProcessors()))}),
        1, kMostWriters));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex failed;
    std::size_t failedAt = SIZE_MAX;
    std::exception_ptr failure;
    auto work = [&] {
        PageBuffer record;
        std::vector<std::span<const std::uint8_t>> pieces;
        for (std::size_t i; !stop.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < made.size();) {
            const ExtractPicture& picture = *made[i];
            try {
                const DefFrame& frame = def.def().groups[picture.group].frames[picture.frame];
                const imaging::IndexedImage canvas = def.Canvas(frame, picture.width, picture.height, record);
                if (plan.form.pictures == ExtractPictures::Bmp)
                    WriteBmpNew(scratch, picture.relative, canvas, plan.PathOf(picture.relative), pieces);
                else
                    WriteNew(scratch, picture.relative, PictureFileBytes(plan.form.pictures, canvas),
                             plan.PathOf(picture.relative));
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failed);
                if (i < failedAt) {
                    failedAt = i;
                    failure = std::current_exception();
                }
                stop = true;
            }
        }
    };
    RunOnThreads(static_cast<std::size_t>(threads), [&](std::size_t) { work(); });
    if (failure) std::rethrow_exception(failure);
}

// Moves a written file into place. Without `force` a file that appeared since the checks stays.
void MoveIntoPlace(const fs::path& scratch, const std::string& relative, extract_system::Placer& placer, bool force,
                   const fs::path& shownAs) {
    const Parts parts = Split(relative);
    if (!placer.Move(scratch / PathFromText(relative), parts.folders, parts.name, force, shownAs))
        throw ToolError("A file extract would write appeared while it wrote; nothing was replaced", shownAs.string());
}

// The first folder of `folder`'s path that does not exist yet (empty when it exists).
fs::path FirstMissing(const fs::path& folder) {
    fs::path missing;
    std::error_code ec;
    for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
        missing = p;
        if (p == p.parent_path()) break;
    }
    return missing;
}

}  // namespace

ToolError extract_system::LinkWhereAFolderGoes(const fs::path& path) {
    return ToolError(std::string("A symbolic link stands where extract makes a folder") + kNoLinks, path.string());
}

ScratchFolder::ScratchFolder(const fs::path& parent) {
    std::random_device random;
    for (int i = 0; i < 100 && path_.empty(); ++i) {
        // The name holds this process's id, so that it can only be ours or the leftover of an
        // extract that is gone: held before the folder is made, so that no moment passes in
        // which a signal (Ctrl-C on Windows) would leave it.
        const fs::path p = parent / (".spriteloom-extract-" + std::to_string(extract_system::ProcessId()) + "-" +
                                     std::to_string(random() % 1000000));
        RemovedOnSignal held(p);
        if (extract_system::MakeScratchFolder(p, parent)) {
            path_ = p;
            onSignal_ = std::move(held);
        }
    }
    if (path_.empty()) throw IoErrorFromErrno(EEXIST, parent.string());
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    onSignal_.Release();
}

void WriteExtract(const ExtractPlan& plan, const DefReader& def, bool force) {
    const fs::path& outDir = plan.outDir;
    {
        std::error_code ec;
        const fs::file_status status = fs::status(outDir, ec);
        if (fs::exists(status) && !fs::is_directory(status)) throw ToolError("The output folder is a file", outDir.string());
    }
    for (const std::string& relative : RelativesOf(plan)) CheckTarget(outDir, relative, force);

    // The output folder is made for this run when missing, and goes again if the run fails.
    const fs::path made = FirstMissing(outDir);
    std::optional<RemovedOnSignal> madeOnSignal;
    if (!made.empty()) {
        std::error_code ec;
        fs::create_directories(outDir, ec);
        if (ec) throw IoErrorFromErrno(ec.value(), outDir.string());
        madeOnSignal.emplace(made);
    }
    try {
        ScratchFolder scratch(outDir);
        // A record that frames of other names share is decoded once: its next files are copies,
        // made once every picture is written.
        std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::string> written;
        std::vector<const ExtractPicture*> made;
        std::vector<std::pair<const ExtractPicture*, const std::string*>> copies;
        for (const ExtractPicture& picture : plan.pictures) {
            const DefFrame& frame = def.def().groups[picture.group].frames[picture.frame];
            const auto [at, fresh] = written.emplace(std::tuple{frame.offset, picture.width, picture.height}, picture.relative);
            if (fresh)
                made.push_back(&picture);
            else
                copies.emplace_back(&picture, &at->second);
        }
        WritePictures(plan, def, made, scratch.path());
        for (const auto& [picture, from] : copies)
            CopyNew(scratch.path(), *from, picture->relative, plan.PathOf(picture->relative));
        WriteNew(scratch.path(), plan.project.relative, plan.project.bytes, plan.PathOf(plan.project.relative));
        extract_system::SyncWritten(scratch.path());

        extract_system::Placer placer(outDir);
        for (const std::string& relative : RelativesOf(plan))
            MoveIntoPlace(scratch.path(), relative, placer, force, plan.PathOf(relative));
        placer.Sync();
    } catch (...) {
        if (!made.empty()) {
            std::error_code ec;
            fs::remove_all(made, ec);
        }
        throw;
    }
}

}  // namespace spriteloom::compiler
