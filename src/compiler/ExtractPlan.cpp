#include "compiler/ExtractPlan.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

#include "compiler/ExtractAseprite.h"
#include "compiler/FrameNames.h"
#include "compiler/GroupIds.h"
#include "compiler/PortableNames.h"
#include "encoders/FrameDecoder.h"
#include "imaging/BmpFile.h"
#include "imaging/PngFile.h"
#include "model/Settings.h"
#include "model/ToolError.h"
#include "projects/AnimationJson.h"
#include "projects/DefList.h"

namespace spriteloom::compiler {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// ---- Frame names --------------------------------------------------------------------------

// A file name that a project can list and a file system can hold: no folder separators, no
// drive colon, no control characters, and the "bmp" ending the project file writes anyway (or,
// for PNG pictures, "png", which it keeps).
// `ending` is the pictures' own: ".bmp" or ".png".
bool UsableFileName(const std::string& n, const std::string& ending) {
    if (n.size() < 4 || n == "." || n == "..") return false;
    for (unsigned char c : n)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    return n.compare(n.size() - 3, 3, "bmp") == 0 || n.compare(n.size() - 4, 4, ending) == 0;
}

// File names that give the frame name `name` under `mask`, the preferred first. `variant` 0
// asks for the plain names; 2, 3, ... for further names that give the same frame name (for
// frames whose plain name is taken), or none when the rule leaves no freedom.
std::vector<std::string> NameCandidates(const std::string& name, const std::string& mask, int variant,
                                        const std::string& ending) {
    std::vector<std::string> out;
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".pcx") != 0) return out;
    const std::string x = name.substr(0, name.size() - 4);
    const std::string v = std::to_string(variant);
    if (mask.empty()) {
        if (x.size() == 8) {
            std::size_t pad = 0;
            while (pad < 3 && static_cast<unsigned char>(x[pad]) == 0xCD) ++pad;
            // Only the first 8 characters count when the file name has 12 or more.
            if (variant == 0) {
                if (pad > 0) out.push_back(x.substr(pad) + ending);  // 9 to 11 characters, padded
                out.push_back(x + ending);
            } else {
                out.push_back(x + "-" + v + ending);
            }
        } else if (variant == 0) {
            out.push_back(x);  // a name of 8 characters or fewer is the whole file name
        }
    } else {
        // The name is the mask and the two characters of the file name that come just before
        // its four-character extension, so the file is named "<free>" + those two + ".bmp".
        std::vector<std::string> pairs;
        for (std::size_t i = 0; i + 2 <= x.size(); ++i) pairs.push_back(x.substr(i, 2));
        pairs.push_back("00");
        for (const std::string& two : pairs) out.push_back((variant ? v + "-" : "") + mask + two + ending);
    }
    std::vector<std::string> usable;
    for (const std::string& n : out)
        if (UsableFileName(n, ending) && FrameNameText(MakeFrameName(n, mask)) == name &&
            std::find(usable.begin(), usable.end(), n) == usable.end())
            usable.push_back(n);
    return usable;
}

// The mask that lets the most frames keep their names: none, unless short names that only a
// mask can give call for one.
//
// Under a mask M a name is M and two characters of the file name (fewer near its start), padded
// with 0xCD to 12 when 9 to 11 long, cut to 8, and ".pcx". The masks tried are those names ask
// for, at most 7 characters, so the names a mask can give start with it, or (9 long, padded)
// with three 0xCD and its first five characters: each mask is scored on the frames whose names
// start so, found among the names sorted, never on every frame (a DEF of many names that each
// ask for a mask of their own took time that grew with the square of the frames).
std::string ChooseMask(const DefFile& def, const std::string& ending) {
    std::vector<std::string> masks = {""};
    std::unordered_map<std::string, std::size_t> known;  // mask -> its place in `masks`
    std::map<std::string, std::size_t> names;            // each frame name, and how many frames have it
    for (const DefGroup& g : def.groups)
        for (const DefFrame& f : g.frames) {
            ++names[f.name];
            if (!NameCandidates(f.name, "", 0, ending).empty()) continue;
            if (f.name.size() < 7 || f.name.compare(f.name.size() - 4, 4, ".pcx") != 0) continue;
            std::string mask = f.name.substr(0, f.name.size() - 6);
            if (known.emplace(mask, masks.size()).second) masks.push_back(std::move(mask));
        }
    std::vector<std::size_t> scores(masks.size(), 0);
    for (const auto& [name, count] : names)
        if (!NameCandidates(name, "", 0, ending).empty()) scores[0] += count;
    for (std::size_t m = 1; m < masks.size(); ++m) {
        const std::string& mask = masks[m];
        const std::string padded = std::string(3, '\xCD') + mask.substr(0, 5);
        for (const std::string* prefix : {&mask, &padded}) {
            for (auto it = names.lower_bound(*prefix);
                 it != names.end() && it->first.compare(0, prefix->size(), *prefix) == 0; ++it) {
                // A name that starts both ways is scored once, with the first.
                if (prefix == &padded && it->first.compare(0, mask.size(), mask) == 0) continue;
                if (!NameCandidates(it->first, mask, 0, ending).empty()) scores[m] += it->second;
            }
        }
    }
    std::string best;
    std::size_t bestScore = 0;
    for (std::size_t m = 0; m < masks.size(); ++m) {
        if (scores[m] > bestScore || (masks[m].empty() && scores[m] == bestScore)) {
            best = masks[m];
            bestScore = scores[m];
        }
    }
    return best;
}

// ---- Pictures -----------------------------------------------------------------------------

// The canvas to draw a type-1 frame on. The record's canvas is the first frame's size; a frame
// that was encoded at another size shows it where the opaque bounds met the picture's edge, and
// gets that size back so that its bounds come out the same. `pixels` tells where the record's
// pixels other than 0 lie, asked only when needed.
template <class Pixels>
std::pair<std::uint32_t, std::uint32_t> Type1CanvasSize(const encoders::FrameRecordHead& h, bool first, bool fixedSize,
                                                        Pixels&& pixels) {
    std::uint32_t w = h.fullWidth, hgt = h.fullHeight;
    if (first || h.leftMargin < 0 || h.topMargin < 0) return {w, hgt};
    const std::uint32_t left = static_cast<std::uint32_t>(h.leftMargin);
    const std::uint32_t top = static_cast<std::uint32_t>(h.topMargin);
    if (fixedSize) {
        // The crop gives every frame the same size again; the picture only has to hold it.
        return {std::max(w, left + h.width), std::max(hgt, top + h.height)};
    }
    if (h.height == 0) {
        // Wholly transparent: this tool stores width W and top H; another tool's 0 x 0 at 0, 0
        // gives no size, and the engine draws it empty on its canvas.
        if (h.width == 0 || top == 0) return {w, hgt};
        return {h.width, top};
    }
    w = std::max(w, left + h.width);
    hgt = std::max(hgt, top + h.height);
    const encoders::StoredPixels& p = pixels();
    // The stored area ends one transparent row under the picture unless the picture ended.
    if (p.inLastRow) hgt = top + h.height;
    // The stored area reaches the picture's right edge when no pixel lies right of column 0.
    const bool pastColumn0 = p.any && std::uint64_t{left} + p.right >= 2;
    if (!pastColumn0) w = left + h.width;
    return {w, hgt};
}

// A picture the tool's own BMP reader would refuse is no frame it could compile back.
bool ReadableBmpSize(std::uint32_t w, std::uint32_t h) {
    return w > 0 && h > 0 && w <= imaging::MaxFrameWidth && h <= imaging::MaxFrameHeight &&
           std::uint64_t{imaging::RowStride(w)} * h <= imaging::MaxFramePixelBytes;
}

// "1 GiB", "300 MiB", "1536 bytes".
std::string SizeText(std::uint64_t bytes) {
    struct Unit {
        std::uint64_t size;
        const char* name;
    };
    for (Unit u : {Unit{1ull << 40, "TiB"}, Unit{1ull << 30, "GiB"}, Unit{1ull << 20, "MiB"}, Unit{1ull << 10, "KiB"}})
        if (bytes >= u.size && bytes % u.size == 0) return std::to_string(bytes / u.size) + " " + u.name;
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// ---- The plan -----------------------------------------------------------------------------

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string FrameLabel(std::size_t g, std::size_t f) {
    return "Group " + std::to_string(g + 1) + ", frame " + std::to_string(f + 1);
}

// The monster type whose id rules give `ids`, counting from the first, or "Custom".
int ChooseMonsterType(const std::vector<std::uint32_t>& ids, model::GroupIdTable& table, std::vector<std::string>& warnings) {
    table.fill(0);
    for (std::size_t g = 0; g < ids.size() && g < table.size(); ++g) table[g] = static_cast<std::uint8_t>(ids[g]);
    if (ids.empty()) return -1;
    if (ids[0] <= 255) {
        // One type of each class of rules; the first that counts the same ids wins.
        for (int t : {-1, 2, 7, 12}) {
            try {
                if (GroupIds(ids.size(), t, table) == ids) return t;
            } catch (const ToolError&) {
            }
        }
    }
    const bool fits = ids.size() <= table.size() && std::all_of(ids.begin(), ids.end(), [](std::uint32_t id) { return id <= 255; });
    if (!fits)
        warnings.push_back("The group ids cannot all be kept: a project holds at most 22 ids of 0 to 255 for "
                           "\"Custom\" and the ids do not follow the counting rules");
    return model::MonsterTypeCustom;
}

}  // namespace

namespace {

// What the settings step decides for the rest of the plan.
struct ExtractChoices {
    std::uint32_t type = 1;      // the encoding the project compiles every frame in
    std::string ending;          // ".bmp" or ".png"
    std::string folder;          // an animation JSON's "NAME/", before every picture's name
    std::string mask;            // the frame-name mask (none for a JSON)
    std::vector<std::uint32_t> ids;  // the ids of the groups that hold frames
    bool json = false;               // the project is an animation JSON
};

// The settings that compile the frames back: the encoding and DEF type, the fixed size, the
// mask, the monster type and group ids, every option off. Fills the plan's workspace settings,
// its fixed size and its warnings.
ExtractChoices ChooseSettings(const DefFile& def, const DefFrame& firstFrame, const fs::path& defPath,
                              const ExtractForm& form, ExtractPlan& plan) {
    ExtractChoices out;
    const bool json = form.project == ExtractProject::AnimationJson;
    out.json = json;
    out.ending = form.pictures == ExtractPictures::Png ? ".png" : ".bmp";
    // An animation JSON names its pictures under NAME/ and holds no mask.
    out.folder = json ? PortableFileName(defPath.stem().string()) + "/" : std::string();
    model::Workspace& ws = plan.workspace;
    model::Settings& s = ws.settings;
    const encoders::FrameRecordHead& firstHead = firstFrame.head;

    // Encoding type and DEF type.
    out.type = firstHead.encodingType;
    s.SetItemIndex(model::Combo::Encoding, model::TypeItemOf(static_cast<int>(out.type)));
    const int formats = model::FormatsItemOf(def.defType);
    if (formats >= 0) {
        s.SetItemIndex(model::Combo::DefType, formats);
    } else {
        s.SetItemIndex(model::Combo::DefType, model::kFormatsBuildingsAndButtons);
        plan.warnings.push_back("The DEF type " + std::to_string(def.defType) +
                                " is none of the tool's types $40 to $49; the project uses $47");
    }
    s.defFile.text = defPath.filename().string();
    s.SetChecked(model::Check::Shadow, false);
    s.SetChecked(model::Check::LightBorder, false);
    s.SetChecked(model::Check::FixedOffsetX, false);
    s.SetChecked(model::Check::FixedOffsetY, false);
    s.SetChecked(model::Check::PaletteCheck, false);

    // A header size other than the first frame's canvas was set by "Fixed Size:".
    plan.fixedSize = def.width != firstHead.fullWidth || def.height != firstHead.fullHeight;
    plan.fixedWidth = def.width;
    plan.fixedHeight = def.height;
    s.SetChecked(model::Check::FixedSize, plan.fixedSize);
    s.fixedWidth.text = std::to_string(plan.fixedSize ? def.width : firstHead.fullWidth);
    s.fixedHeight.text = std::to_string(plan.fixedSize ? def.height : firstHead.fullHeight);

    out.mask = json ? std::string() : ChooseMask(def, out.ending);
    s.nameMask.text = out.mask;

    // Group ids.
    for (const DefGroup& g : def.groups)
        if (!g.frames.empty()) out.ids.push_back(g.id);
    const int monster = ChooseMonsterType(out.ids, ws.groupIds, plan.warnings);
    s.SetItemIndex(model::Combo::MonsterType, monster);
    s.MonsterTypeFollowsDefType();
    return out;
}

// Whether Type1CanvasSize asks where the frame's pixels lie.
bool CanvasNeedsPixels(const encoders::FrameRecordHead& h, bool first, bool fixedSize) {
    return h.encodingType == 1 && !first && h.leftMargin >= 0 && h.topMargin >= 0 && !fixedSize && h.height != 0;
}

// What the plan needs from the records themselves, read in one pass before the names are chosen
// (each record read once for both): whether a type-1 record has runs of an index of 8 or more,
// and where the pixels lie of the frames whose canvas depends on them. While the offsets rise
// (each frame a record of its own, in file order) runs of frames are read on threads of their
// own (RecordRuns), else on this thread, each record once.
struct RecordFacts {
    bool anyRuns = false;
    std::unordered_map<std::uint32_t, encoders::StoredPixels> pixelsAt;  // by record offset
};

RecordFacts ReadRecordFacts(const DefReader& reader, bool wantRuns, bool fixedSize) {
    std::vector<const DefFrame*> frames;
    for (const DefGroup& g : reader.def().groups)
        for (const DefFrame& f : g.frames) frames.push_back(&f);
    std::vector<std::uint32_t> offsets;
    offsets.reserve(frames.size());
    for (const DefFrame* f : frames) offsets.push_back(f->offset);
    const std::vector<std::size_t> bounds = RecordRuns(offsets);
    offsets = {};
    const std::size_t runs = bounds.size() - 1;

    struct Found {
        std::vector<std::pair<std::uint32_t, encoders::StoredPixels>> pixels;
        std::size_t failedAt = SIZE_MAX;
        std::exception_ptr failure;
    };
    std::vector<Found> found(runs);
    std::atomic<bool> anyRuns{false};
    RunOnThreads(runs, [&](std::size_t t) {
        Found& out = found[t];
        PageBuffer buffer;
        // What is known of a record several frames share (one run only: while the offsets rise
        // none is shared): its runs looked at, its pixels found.
        struct Known {
            bool runs = false, pixels = false;
        };
        std::unordered_map<std::uint32_t, Known> seen;
        for (std::size_t i = bounds[t]; i < bounds[t + 1]; ++i) {
            const DefFrame& frame = *frames[i];
            try {
                // The DEF's first frame (the first of the first group that has frames) keeps
                // its record's canvas.
                bool runsWanted = wantRuns && frame.head.encodingType == 1 && !anyRuns.load(std::memory_order_relaxed);
                bool pixelsWanted = CanvasNeedsPixels(frame.head, i == 0, fixedSize);
                if (runs == 1 && (runsWanted || pixelsWanted)) {
                    Known& known = seen[frame.offset];
                    runsWanted = runsWanted && !std::exchange(known.runs, true);
                    pixelsWanted = pixelsWanted && !std::exchange(known.pixels, true);
                }
                if (!runsWanted && !pixelsWanted) continue;
                const std::span<const std::uint8_t> record = reader.Record(frame, buffer);
                if (runsWanted && encoders::HasRunsOfAnyIndex(record)) anyRuns = true;
                if (pixelsWanted) out.pixels.emplace_back(frame.offset, encoders::FindStoredPixels(record));
            } catch (...) {
                out.failedAt = i;
                out.failure = std::current_exception();
                return;
            }
        }
    });
    RecordFacts facts;
    facts.anyRuns = anyRuns;
    const Found* first = nullptr;
    for (const Found& f : found) {
        if (f.failure && (!first || f.failedAt < first->failedAt)) first = &f;
        for (const auto& [offset, pixels] : f.pixels) facts.pixelsAt.emplace(offset, pixels);
    }
    if (first) {
        // A record checked on opening fails only when the file changed since: named with it.
        try {
            std::rethrow_exception(first->failure);
        } catch (const ToolError& e) {
            if (!e.detail().empty()) throw;
            throw ToolError(e.text(), reader.path());
        }
    }
    return facts;
}

// The canvas each frame's picture is drawn on: the record's, or for type 1 the size it was
// encoded at. Where each record's pixels lie is found once however many frames share it, most
// of them beforehand (RecordFacts).
class ExtractCanvases {
public:
    ExtractCanvases(const DefReader& reader, bool fixedSize, std::unordered_map<std::uint32_t, encoders::StoredPixels> pixelsAt)
        : reader_(reader), fixedSize_(fixedSize), pixelsAt_(std::move(pixelsAt)) {}

    // Frame f of group g, `first` the DEF's first frame. Refuses (ToolError naming `def`) a
    // canvas that no BMP frame can be.
    std::pair<std::uint32_t, std::uint32_t> Of(const DefFrame& frame, std::size_t g, std::size_t f, bool first,
                                               const fs::path& def) {
        const encoders::FrameRecordHead& head = frame.head;
        std::uint32_t width = head.fullWidth, height = head.fullHeight;
        if (head.encodingType == 1) {
            std::tie(width, height) = Type1CanvasSize(head, first, fixedSize_, [&]() -> const encoders::StoredPixels& {
                auto at = pixelsAt_.find(frame.offset);
                if (at == pixelsAt_.end()) at = pixelsAt_.emplace(frame.offset, reader_.StoredPixelsOf(frame)).first;
                return at->second;
            });
        }
        if (!ReadableBmpSize(width, height))
            throw ToolError(FrameLabel(g, f) + ": its picture would be " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels, which no BMP frame can be (1 x 1 to " +
                                std::to_string(imaging::MaxFrameWidth) + " x " + std::to_string(imaging::MaxFrameHeight) +
                                " pixels, at most 256 MiB)",
                            def.string());
        return {width, height};
    }

private:
    const DefReader& reader_;
    const bool fixedSize_;
    std::unordered_map<std::uint32_t, encoders::StoredPixels> pixelsAt_;
};

// The pictures' file names: each frame's from its frame name under the mask, a variant of it
// when another picture has the name, or one file for frames of the same name and picture.
class ExtractNames {
public:
    ExtractNames(const DefReader& reader, const ExtractChoices& choices, ExtractPictures pictures)
        : reader_(reader), choices_(choices), pictures_(pictures) {}

    // The relative name of frame f of group g on a canvas of width x height; a new picture is
    // added to the plan, one of the same name and picture is shared.
    std::string Name(const DefFrame& frame, std::size_t g, std::size_t f, std::uint32_t width, std::uint32_t height,
                     ExtractPlan& plan) {
        const std::string& mask = choices_.mask;
        const std::string& ending = choices_.ending;
        std::vector<std::string> plain = NameCandidates(frame.name, mask, 0, ending);
        portable_ = false;
        if (plain.empty()) {
            // Named as close to its frame name as a file can be (and Windows can hold).
            const std::size_t dot = frame.name.rfind('.');
            const std::string stem = frame.name.substr(0, dot == std::string::npos ? frame.name.size() : dot);
            std::string fallback = PortableFileName(stem) + ending;
            portable_ = fallback != stem + ending;
            if (!UsableFileName(fallback, ending))
                fallback = "group" + std::to_string(g + 1) + "-frame" + std::to_string(f + 1) + ending;
            plain.push_back(fallback);
            if (unnamed_++ == 0) firstUnnamed_ = FrameLabel(g, f) + " \"" + frame.name + "\" as " + fallback;
        }
        // The same picture: the same canvas and a record of the same bytes (told apart by a
        // hash of them first, so that the frames of one name and many pictures are not each
        // compared byte for byte with every earlier one).
        auto samePicture = [&](const ExtractPicture& p) {
            const DefFrame& other = reader_.def().groups[p.group].frames[p.frame];
            return p.width == width && p.height == height && other.recordSize == frame.recordSize &&
                   RecordHash(other) == RecordHash(frame) && reader_.SameRecord(other, frame);
        };
        // Frames of one name try the same names in turn. Each variant before the one the last of
        // them took has every name taken for good, so a picture whose bytes no picture has yet
        // (which cannot share one) starts at that variant: many frames of one name and as many
        // pictures are not each walked through every name taken before them.
        const std::string sequence = frame.name + '\0' + plain.front();
        int& open = open_[sequence];
        const std::uint64_t bytes = RecordHash(frame);
        const int start = pictureHashes_.count(bytes) ? 0 : open;
        for (int variant = start;; variant = variant == 0 ? 2 : variant + 1) {
            std::vector<std::string> names = variant == 0 ? plain : NameCandidates(frame.name, mask, variant, ending);
            if (variant > 0 && names.empty()) names.push_back(std::to_string(variant) + "/" + plain.front());
            for (std::string& n : names) {
                const bool changed = PortablePath(n) != n;  // a name Windows cannot hold, made safe
                n = choices_.folder + PortablePath(n);
                // The engine tells an animation's pictures apart without regard to case or
                // ending, a file system at least without regard to case.
                const std::string key = choices_.json ? projects::EnginePictureKey(n) : Lower(n);
                auto it = taken_.find(key);
                if (it == taken_.end()) {
                    taken_.emplace(key, plan.pictures.size());
                    const std::uint64_t size = PictureFileSize(pictures_, width, height);
                    plan.pictures.push_back({n, g, f, width, height, size});
                    plan.pictureBytes += size;
                    pictureHashes_.insert(bytes);
                    portable_ = portable_ || changed;
                    open = std::max(open, variant);
                    return n;
                }
                // The same picture under the same name: one file serves both.
                if (plan.pictures[it->second].relative == n && samePicture(plan.pictures[it->second])) {
                    portable_ = portable_ || changed;
                    open = std::max(open, variant);
                    return n;
                }
            }
        }
    }

    // Whether the last name was made one that Windows can hold (PortableNames.h).
    bool LastMadePortable() const { return portable_; }

    // The warning about frame names no file name gives back; empty when there are none.
    std::string UnnamedWarning() const {
        if (unnamed_ == 0) return {};
        return std::to_string(unnamed_) + (unnamed_ == 1 ? " frame name" : " frame names") +
               " cannot come from any file name under the tool's name rule, so the rebuilt DEF "
               "names those frames differently (the first: " + firstUnnamed_ + ")";
    }

private:
    // A hash of the frame's record bytes (FNV-1a), each record read once for it.
    std::uint64_t RecordHash(const DefFrame& frame) {
        const auto [at, fresh] = hashes_.try_emplace(frame.offset, 0);
        if (fresh) {
            std::uint64_t h = 14695981039346656037ull;
            for (const std::uint8_t b : reader_.Record(frame)) h = (h ^ b) * 1099511628211ull;
            at->second = h;
        }
        return at->second;
    }

    const DefReader& reader_;
    const ExtractChoices& choices_;
    const ExtractPictures pictures_;
    std::unordered_map<std::uint32_t, std::uint64_t> hashes_;  // record offset -> RecordHash
    std::unordered_set<std::uint64_t> pictureHashes_;          // RecordHash of every picture planned
    std::unordered_map<std::string, int> open_;  // frame name and first name -> the variant its last frame took
    std::map<std::string, std::size_t> taken_;  // relative name as a key (below) -> index in pictures
    std::size_t unnamed_ = 0;                   // frames whose names no file name gives back
    std::string firstUnnamed_;
    bool portable_ = false;
};

// The project file of the plan: the DefList text of its workspace, or the animation JSON with
// the flags its compile takes.
void WriteProject(const fs::path& defPath, const ExtractChoices& choices, const ExtractForm& form, ExtractPlan& plan) {
    const model::Workspace& ws = plan.workspace;
    if (form.project == ExtractProject::AnimationJson) {
        // A JSON text is UTF-8: names of other bytes only a project can hold.
        for (const ExtractPicture& p : plan.pictures)
            if (!projects::IsUtf8(p.relative))
                throw ToolError(FrameLabel(p.group, p.frame) + " would be the picture \"" + p.relative +
                                    "\", a name that is not UTF-8 text (" + projects::NonUtf8Bytes(p.relative) +
                                    "), which an animation JSON cannot hold; extract without --anim-json to get a "
                                    "project (DefList) that keeps the names as they are",
                                defPath.string());
        // The frames and ids in the JSON; the DEF type and the encoding as flags of its compile.
        plan.project.relative = PortableFileName(defPath.stem().string()) + ".json";
        const std::string text =
            projects::AnimationJsonText(projects::AnimationOf(ws.frames, choices.folder, choices.ids));
        plan.project.bytes.assign(text.begin(), text.end());
        char defType[8];
        std::snprintf(defType, sizeof defType, "$%02X",
                      static_cast<unsigned>(model::DefTypeCode(ws.settings.defType.itemIndex)));
        plan.compileFlags = {"--def-type", defType, "--encoding", std::to_string(choices.type)};
        if (ws.settings.anyRuns) plan.compileFlags.insert(plan.compileFlags.end(), {"--runs", "any"});
        return;
    }
    // The project as "Save As DefList" writes it; what the file cannot hold fails here.
    plan.project.relative = projects::H3lFileName(PathFromText(PortableFileName(defPath.stem().string()))).string();
    const std::string text = projects::DefListText(ws);
    plan.project.bytes.assign(text.begin(), text.end());
}

}  // namespace

ExtractPlan PlanExtract(const DefReader& reader, const fs::path& defPath, const fs::path& outDir,
                        const ExtractForm& form, const ExtractLimits& limits) {
    if (form.project == ExtractProject::Aseprite) return PlanAsepriteExtract(reader, defPath, outDir, limits);
    const DefFile& def = reader.def();
    ExtractPlan plan;
    plan.form = form;
    plan.def = defPath;
    plan.outDir = outDir;
    model::Workspace& ws = plan.workspace;
    ws.Start(outDir);

    const DefFrame* firstFrame = nullptr;
    for (const DefGroup& g : def.groups)
        if (!g.frames.empty()) {
            firstFrame = &g.frames.front();
            break;
        }
    if (!firstFrame) throw ToolError("The DEF file holds no frames; there is nothing to extract", defPath.string());

    const ExtractChoices choices = ChooseSettings(def, *firstFrame, defPath, form, plan);
    // A type-1 run of an index of 8 or more: the DEF was coded with runs of any index, and so is
    // the project.
    RecordFacts facts = ReadRecordFacts(reader, choices.type == 1, plan.fixedSize);
    ws.settings.anyRuns = facts.anyRuns;
    ExtractCanvases canvases(reader, plan.fixedSize, std::move(facts.pixelsAt));
    ExtractNames names(reader, choices, form.pictures);
    bool first = true;
    for (std::size_t g = 0; g < def.groups.size(); ++g) {
        const DefGroup& group = def.groups[g];
        if (group.frames.empty()) {
            plan.warnings.push_back("Group " + std::to_string(g + 1) + " (id " + std::to_string(group.id) +
                                    ") has no frames; a project cannot hold an empty group, so it is left out");
            continue;
        }
        for (std::size_t f = 0; f < group.frames.size(); ++f) {
            const DefFrame& frame = group.frames[f];
            if (frame.head.encodingType != choices.type)
                plan.warnings.push_back(FrameLabel(g, f) + " is stored in encoding type " +
                                        std::to_string(frame.head.encodingType) +
                                        ", the project compiles every frame in type " + std::to_string(choices.type));
            const auto [width, height] = canvases.Of(frame, g, f, first, defPath);
            first = false;
            const std::string name = names.Name(frame, g, f, width, height, plan);
            ws.frames.Append(name);
            if (FrameNameText(MakeFrameName(name, choices.mask)) != frame.name)
                plan.renamed.push_back({g, f, frame.name, name, names.LastMadePortable(), group.blockOffset + 16 + 13 * std::uint64_t{f}});
            ++plan.frames;
        }
        ws.frames.AddSeparator();
    }
    if (plan.pictureBytes > limits.maxPictureBytes)
        throw ToolError("The " + std::to_string(plan.pictures.size()) + " pictures would take " +
                            std::to_string(plan.pictureBytes) + " bytes, more than the " +
                            SizeText(limits.maxPictureBytes) +
                            " that extract writes at most (--max-output SIZE raises the limit)",
                        defPath.string());
    ws.SeparatorRefresh();
    const std::string unnamed = names.UnnamedWarning();
    if (!unnamed.empty()) plan.warnings.push_back(unnamed);
    WriteProject(defPath, choices, form, plan);
    return plan;
}

imaging::IndexedImage PictureOf(const DefReader& def, const ExtractPicture& picture) {
    return def.Canvas(def.def().groups[picture.group].frames[picture.frame], picture.width, picture.height);
}

std::vector<std::uint8_t> PictureFileBytes(ExtractPictures format, const imaging::IndexedImage& picture) {
    return format == ExtractPictures::Png ? imaging::EncodePng(picture) : imaging::EncodeBmp(picture);
}

std::uint64_t PictureFileSize(ExtractPictures, std::uint32_t width, std::uint32_t height) {
    // A BMP's size; a PNG's compressed rows stay near it at most.
    return 1078 + std::uint64_t{imaging::RowStride(width)} * height;
}

}  // namespace spriteloom::compiler
