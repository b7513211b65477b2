/*
 * Turns an opened DEF into a plan for one .aseprite file, whose bytes are built in memory, and
 * picks a name for the DEF that is compiled back from it. The planning refuses a DEF by its frame
 * count and canvas before a picture is drawn, then walks the groups in order, feeding one file
 * builder and closing each group with a tag. Frames are matched by record offset first and by
 * content second, so a repeated picture is drawn once and later frames point back to it. What does
 * not stop the extract is gathered as warnings in the plan, beside the file's bytes and the flags
 * its compile needs.
 */
#include "compiler/ExtractAseprite.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <unordered_map>

#include "imaging/AsepriteFileBuilder.h"
#include "model/FileIo.h"
#include "model/PathText.h"
#include "model/ToolError.h"
#include "wizard/CreatureWizard.h"

namespace spriteloom::compiler {

namespace {

constexpr std::uint32_t kCreatureDefType = 0x42;

// Whether two names stand for one file: the same file by identity (links and hard links
// followed), or, where no identity can be had, the same name once made absolute and normal.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Identities settle the question only when both files have one; a name where nothing exists
    // yet falls through to the comparison of paths.
    const std::optional<FileIdentity> ia = IdentityOf(a);
    const std::optional<FileIdentity> ib = IdentityOf(b);
    if (ia && ib) return *ia == *ib;
    std::error_code ec;
    const std::filesystem::path na = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec), ec);
    const std::filesystem::path nb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec), ec);
    return !ec && na == nb;
}

// A record's size and bytes in 64 bits (FNV-1a): records with different keys differ.
std::uint64_t RecordKey(std::span<const std::uint8_t> record) {
    // The size is mixed into the start value, then each byte in turn. Equal keys do not prove
    // equal records, so a match still needs a byte comparison.
    std::uint64_t h = 14695981039346656037ull ^ record.size();
    for (const std::uint8_t b : record) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Indexes count from 0 and the text from 1: g = 0, f = 2 gives "Group 1, frame 3".
std::string FrameLabel(std::size_t g, std::size_t f) {
    return "Group " + std::to_string(g + 1) + ", frame " + std::to_string(f + 1);
}

}  // namespace

ExtractPlan PlanAsepriteExtract(const DefReader& reader, const std::filesystem::path& defPath,
                                const std::filesystem::path& outDir, const ExtractLimits& limits) {
    const DefFile& def = reader.def();
    ExtractPlan plan;
    plan.form.pictures = ExtractPictures::Png;
    plan.form.project = ExtractProject::Aseprite;
    plan.def = defPath;
    plan.outDir = outDir;
    plan.workspace.Start(outDir);

    const DefFrame* firstFrame = nullptr;
    std::size_t frames = 0;
    for (const DefGroup& g : def.groups) {
        // The first group may be empty, so this is the first frame of the first group that has
        // one; its encoding type becomes the type for the whole file.
        if (!firstFrame && !g.frames.empty()) firstFrame = &g.frames.front();
        frames += g.frames.size();
    }
    if (!firstFrame) throw ToolError("The DEF file holds no frames; there is nothing to extract", defPath.string());
    if (frames > 0xFFFF)
        throw ToolError("The DEF file holds " + std::to_string(frames) +
                            " frames; an .aseprite file holds 65535 at the most",
                        defPath.string());
    // One byte a pixel, with repeated frames counted in full: 10 frames of 800 x 600 count as
    // 4800000. The 64-bit first factor keeps the product from being cut to 32 bits.
    const std::uint64_t pictureBytes = std::uint64_t{def.width} * def.height * frames;
    if (pictureBytes > limits.maxPictureBytes)
        throw ToolError("The " + std::to_string(frames) + " frames on the DEF's canvas of " + std::to_string(def.width) +
                            " x " + std::to_string(def.height) + " would take " + std::to_string(pictureBytes) +
                            " bytes, more than extract writes at most (--max-output SIZE raises the limit)",
                        defPath.string());

    const std::uint32_t encoding = firstFrame->head.encodingType;
    const bool creature = def.defType == kCreatureDefType;
    imaging::AsepriteFileBuilder file(static_cast<int>(def.width), static_cast<int>(def.height), def.palette);
    // Each record drawn and its frame in the file, found by its offset, or by its size and the
    // hash of its bytes (and then compared byte for byte): each record is read once to be told
    // from the others, however many frames of one size the DEF holds.
    std::unordered_map<std::uint32_t, std::uint32_t> shownAt;  // record offset -> frame in the file
    // A list for each key, since different records may share a hash.
    std::unordered_map<std::uint64_t, std::vector<std::pair<const DefFrame*, std::uint32_t>>> shownByBytes;
    std::set<std::uint32_t> ids;
    for (std::size_t g = 0; g < def.groups.size(); ++g) {
        const DefGroup& group = def.groups[g];
        if (group.frames.empty()) {
            plan.warnings.push_back("Group " + std::to_string(g + 1) + " (id " + std::to_string(group.id) +
                                    ") has no frames; an .aseprite tag cannot be empty, so it is left out");
            continue;
        }
        if (!ids.insert(group.id).second)
            plan.warnings.push_back("Group " + std::to_string(g + 1) + " has the id " + std::to_string(group.id) +
                                    " of an earlier group; the file's two tags of that id are refused when it is read");
        // Frames are numbered through the whole file, so groups of 3, 0 and 2 frames get tags over
        // 0 to 2 and 3 to 4. Skipping empty groups above keeps the tag's last frame from falling
        // before its first.
        const std::uint32_t from = file.frames();
        for (std::size_t f = 0; f < group.frames.size(); ++f) {
            const DefFrame& frame = group.frames[f];
            if (frame.head.encodingType != encoding)
                plan.warnings.push_back(FrameLabel(g, f) + " is stored in encoding type " +
                                        std::to_string(frame.head.encodingType) + ", the file compiles every frame in type " +
                                        std::to_string(encoding));
            // A record of the same bytes as an earlier frame's is the same picture again (the
            // first frame drawn of those bytes).
            std::optional<std::uint32_t> earlier;
            // A known offset is the same record, so it needs neither reading nor hashing.
            if (const auto at = shownAt.find(frame.offset); at != shownAt.end()) earlier = at->second;
            std::vector<std::pair<const DefFrame*, std::uint32_t>>* alike = nullptr;
            if (!earlier) {
                // Set whenever the offset is unknown, which is why the drawing branch below can
                // use it without a null check.
                alike = &shownByBytes[RecordKey(reader.Record(frame))];
                for (const auto& [seen, at] : *alike) {
                    if (seen->recordSize == frame.recordSize && reader.SameRecord(*seen, frame)) {
                        earlier = at;
                        break;
                    }
                }
            }
            if (earlier) {
                file.AddRepeatedFrame(*earlier);
            } else {
                // The builder's count is taken before AddFrame, while it is still the index the
                // new frame will get. Only drawn frames are entered, so both maps lead to a
                // picture and not to a repeat of one.
                shownAt.emplace(frame.offset, file.frames());
                alike->emplace_back(&frame, file.frames());
                file.AddFrame(reader.Canvas(frame, def.width, def.height));
            }
            ++plan.frames;
        }
        const std::string animation = creature ? wizard::CreatureAnimationName(group.id) : std::string();
        // An id without an animation name falls back to its number, as does each id of a DEF that
        // is not a creature's.
        file.AddTag(from, file.frames() - 1, animation.empty() ? std::to_string(group.id) : animation);
    }
    plan.project.relative = defPath.stem().string() + ".aseprite";
    plan.project.bytes = file.Bytes();
    char defType[8];
    // The mask keeps the code to two hex digits, so 0x42 gives "$42" and the text fits the buffer.
    std::snprintf(defType, sizeof defType, "$%02X", static_cast<unsigned>(def.defType & 0xFF));
    plan.compileFlags = {"--def-type", defType, "--encoding", std::to_string(encoding)};
    return plan;
}

std::filesystem::path RebuildOutput(const std::filesystem::path& defPath, const std::filesystem::path& outDir) {
    const std::filesystem::path name = defPath.filename();
    std::filesystem::path out = outDir / name;
    const std::string stem = name.stem().string();
    const std::string ending = name.extension().string();
    // The name is tested before each change: knight.def, then knight-rebuilt.def, then
    // knight-rebuilt-2.def. Only the source DEF itself moves the loop on; another file that
    // already has the name does not.
    for (int n = 1; SameFile(out, defPath); ++n)
        out = outDir / PathFromText(stem + "-rebuilt" + (n == 1 ? std::string() : "-" + std::to_string(n)) + ending);
    return out;
}

}  // namespace spriteloom::compiler
