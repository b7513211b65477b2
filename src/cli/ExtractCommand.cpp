// `extract`: takes a DEF file apart into one BMP per frame and a project (.h3l) that compiles
// them back into the same DEF.
//
// What the project must hold for the rebuild to match, and why:
//  - Frames are written as the tool's own compile saw them: the shadows, the light border and
//    the fixed-size crop are already in the pictures, so the project has those options off
//    (the crop stays on only where it also set the header's size, see below).
//  - The frame names come back through the name rule (first 8 characters of the file name, 0xCD
//    in front of 9 to 11 character names, ".pcx"; or the mask and two characters of the file
//    name), so every file is named to give its frame's name again, and a mask is chosen when
//    the names can only have come from one.
//  - Type 1 keeps the first frame's size as every frame's canvas, while each frame was encoded
//    at its own size; a frame whose own size shows in its record (its lowest stored row is not
//    transparent, it has pixels in column 0 only, it is wholly transparent, or it reaches past
//    the canvas) gets that size back.
//  - A header size other than the first frame's canvas comes from "Fixed Size:", which the
//    project then keeps ticked with that size.
//  - Group ids: no monster type when they run as the rules count them, else "Custom".
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "cli/Commands.h"
#include "cli/TerminalText.h"
#include "compiler/CompileDef.h"
#include "compiler/DefReader.h"
#include "compiler/FrameNames.h"
#include "compiler/GroupIds.h"
#include "imaging/BmpFile.h"
#include "imaging/SizePicture.h"
#include "model/FileIo.h"
#include "model/Prompter.h"
#include "model/Settings.h"
#include "model/ToolError.h"
#include "model/Workspace.h"
#include "projects/DefList.h"

namespace spriteloom::cli {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct ExtractArgs {
    std::string file;
    std::string outDir;
    bool force = false;
    bool noCheck = false;
    bool quiet = false;
};

// ---- Frame names --------------------------------------------------------------------------

std::string NameOf(const compiler::FrameName& bytes) {
    std::string out;
    for (std::uint8_t b : bytes) {
        if (b == 0) break;
        out += static_cast<char>(b);
    }
    return out;
}

// A file name that a project can list and a file system can hold: no folder separators, no
// drive colon, no control characters, and the "bmp" ending the project file writes anyway.
bool UsableFileName(const std::string& n) {
    if (n.size() < 4 || n == "." || n == "..") return false;
    for (unsigned char c : n)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    return n.compare(n.size() - 3, 3, "bmp") == 0;
}

// File names that give the frame name `name` under `mask`, the preferred first. `variant` 0
// asks for the plain names; 2, 3, ... for further names that give the same frame name (for
// frames whose plain name is taken), or none when the rule leaves no freedom.
std::vector<std::string> NameCandidates(const std::string& name, const std::string& mask, int variant) {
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
                if (pad > 0) out.push_back(x.substr(pad) + ".bmp");  // 9 to 11 characters, padded
                out.push_back(x + ".bmp");
            } else {
                out.push_back(x + "-" + v + ".bmp");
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
        for (const std::string& two : pairs) out.push_back((variant ? v + "-" : "") + mask + two + ".bmp");
    }
    std::vector<std::string> usable;
    for (const std::string& n : out)
        if (UsableFileName(n) && NameOf(compiler::MakeFrameName(n, mask)) == name &&
            std::find(usable.begin(), usable.end(), n) == usable.end())
            usable.push_back(n);
    return usable;
}

// The mask that lets the most frames keep their names: none, unless short names that only a
// mask can give call for one.
std::string ChooseMask(const compiler::DefFile& def) {
    std::vector<std::string> masks = {""};
    for (const compiler::DefGroup& g : def.groups)
        for (const compiler::DefFrame& f : g.frames) {
            if (!NameCandidates(f.name, "", 0).empty()) continue;
            if (f.name.size() < 7 || f.name.compare(f.name.size() - 4, 4, ".pcx") != 0) continue;
            std::string mask = f.name.substr(0, f.name.size() - 6);
            if (std::find(masks.begin(), masks.end(), mask) == masks.end()) masks.push_back(mask);
        }
    std::string best;
    std::size_t bestScore = 0;
    for (const std::string& mask : masks) {
        std::size_t score = 0;
        for (const compiler::DefGroup& g : def.groups)
            for (const compiler::DefFrame& f : g.frames) score += NameCandidates(f.name, mask, 0).empty() ? 0 : 1;
        if (score > bestScore || (mask.empty() && score == bestScore)) {
            best = mask;
            bestScore = score;
        }
    }
    return best;
}

// ---- Pictures -----------------------------------------------------------------------------

bool RowHasPixels(const imaging::IndexedImage& image, int y) {
    const auto row = image.row(y);
    return std::any_of(row.begin(), row.end(), [](std::uint8_t p) { return p != 0; });
}

// The size of the picture to write for a type-1 frame. The record's canvas is the first
// frame's size; a frame that was encoded at another size shows it where the opaque bounds met
// the picture's edge, and gets that size back so that its bounds come out the same.
std::pair<std::uint32_t, std::uint32_t> Type1PictureSize(const encoders::DecodedFrame& frame, bool first,
                                                         bool fixedSize) {
    const encoders::FrameRecordHead& h = frame.head;
    std::uint32_t w = h.fullWidth, hgt = h.fullHeight;
    if (first || h.leftMargin < 0 || h.topMargin < 0) return {w, hgt};
    const std::uint32_t left = static_cast<std::uint32_t>(h.leftMargin);
    const std::uint32_t top = static_cast<std::uint32_t>(h.topMargin);
    if (fixedSize) {
        // The crop gives every frame the same size again; the picture only has to hold it.
        return {std::max(w, left + h.width), std::max(hgt, top + h.height)};
    }
    if (h.height == 0) return {h.width, top};  // wholly transparent: width W, top H
    w = std::max(w, left + h.width);
    hgt = std::max(hgt, top + h.height);
    // The stored area ends one transparent row under the picture unless the picture ended.
    if (RowHasPixels(frame.stored, frame.stored.height - 1)) hgt = top + h.height;
    // The stored area reaches the picture's right edge when no pixel lies right of column 0.
    bool pastColumn0 = false;
    for (int y = 0; y < frame.stored.height && !pastColumn0; ++y)
        for (int x = 0; x < frame.stored.width; ++x)
            if (frame.stored.at(x, y) != 0 && left + static_cast<std::uint32_t>(x) >= 1) {
                pastColumn0 = true;
                break;
            }
    if (!pastColumn0) w = left + h.width;
    return {w, hgt};
}

imaging::IndexedImage PictureOf(const compiler::DefFrame& f, bool first, bool fixedSize) {
    encoders::DecodedFrame frame = f.frame;
    if (frame.head.encodingType == 1) {
        auto [w, h] = Type1PictureSize(frame, first, fixedSize);
        frame.head.fullWidth = w;
        frame.head.fullHeight = h;
    }
    return encoders::CanvasOf(frame);
}

// ---- The plan -----------------------------------------------------------------------------

struct PlannedFile {
    std::string relative;  // to the output folder, '/'-separated
    Bytes bytes;
};

struct Plan {
    model::Workspace workspace;
    std::vector<PlannedFile> files;
    fs::path project;
    std::vector<std::string> warnings;
    std::size_t frames = 0;
    bool fixedSize = false;
    std::uint32_t fixedWidth = 0, fixedHeight = 0;
};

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
                if (compiler::GroupIds(ids.size(), t, table) == ids) return t;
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

Plan MakePlan(const compiler::DefFile& def, const fs::path& defPath, const fs::path& outDir) {
    Plan plan;
    model::Workspace& ws = plan.workspace;
    ws.FormCreate(outDir);
    model::Settings& s = ws.settings;

    const compiler::DefFrame* firstFrame = nullptr;
    for (const compiler::DefGroup& g : def.groups)
        if (!g.frames.empty()) {
            firstFrame = &g.frames.front();
            break;
        }
    if (!firstFrame) throw ToolError("The DEF file holds no frames; there is nothing to extract", defPath.string());
    const encoders::FrameRecordHead& firstHead = firstFrame->frame.head;

    // Encoding type and DEF type.
    const std::uint32_t type = firstHead.encodingType;
    s.SetItemIndex(model::Combo::ComboBox2, model::TypeItemOf(static_cast<int>(type)));
    if (def.defType >= 0x40 && def.defType <= 0x49) {
        s.SetItemIndex(model::Combo::ComboBox1, static_cast<int>(0x49 - def.defType));
    } else {
        s.SetItemIndex(model::Combo::ComboBox1, 2);
        plan.warnings.push_back("The DEF type " + std::to_string(def.defType) +
                                " is none of the tool's types $40 to $49; the project uses $47");
    }
    s.Edit3.text = defPath.filename().string();
    s.SetChecked(model::Check::CB2, false);
    s.SetChecked(model::Check::CB3, false);
    s.SetChecked(model::Check::CB5, false);
    s.SetChecked(model::Check::CB6, false);
    s.SetChecked(model::Check::CheckBox2, false);

    // A header size other than the first frame's canvas was set by "Fixed Size:".
    plan.fixedSize = def.width != firstHead.fullWidth || def.height != firstHead.fullHeight;
    plan.fixedWidth = def.width;
    plan.fixedHeight = def.height;
    s.SetChecked(model::Check::CB4, plan.fixedSize);
    s.Edit1.text = std::to_string(plan.fixedSize ? def.width : firstHead.fullWidth);
    s.Edit2.text = std::to_string(plan.fixedSize ? def.height : firstHead.fullHeight);

    const std::string mask = ChooseMask(def);
    s.Edit4.text = mask;

    // Group ids.
    std::vector<std::uint32_t> ids;
    for (const compiler::DefGroup& g : def.groups)
        if (!g.frames.empty()) ids.push_back(g.id);
    const int monster = ChooseMonsterType(ids, ws.groupIds, plan.warnings);
    s.SetItemIndex(model::Combo::ComboBox3, monster);
    s.ComboBox3.enabled = s.ComboBox1.itemIndex == 7;

    // The pictures and their file names.
    std::map<std::string, std::size_t> taken;  // lower-cased relative name -> index in files
    std::size_t unnamed = 0;                   // frames whose names no file name gives back
    std::string firstUnnamed;
    bool first = true;
    for (std::size_t g = 0; g < def.groups.size(); ++g) {
        const compiler::DefGroup& group = def.groups[g];
        if (group.frames.empty()) {
            plan.warnings.push_back("Group " + std::to_string(g + 1) + " (id " + std::to_string(group.id) +
                                    ") has no frames; a project cannot hold an empty group, so it is left out");
            continue;
        }
        for (std::size_t f = 0; f < group.frames.size(); ++f) {
            const compiler::DefFrame& frame = group.frames[f];
            if (frame.frame.head.encodingType != type)
                plan.warnings.push_back(FrameLabel(g, f) + " is stored in encoding type " +
                                        std::to_string(frame.frame.head.encodingType) + ", the project compiles every frame in type " +
                                        std::to_string(type));
            imaging::IndexedImage picture = PictureOf(frame, first, plan.fixedSize);
            first = false;
            picture.palette = def.palette;
            Bytes bytes = imaging::EncodeBmp(picture);

            std::vector<std::string> plain = NameCandidates(frame.name, mask, 0);
            if (plain.empty()) {
                // Named as close to its frame name as a file can be.
                const std::size_t dot = frame.name.rfind('.');
                std::string fallback = frame.name.substr(0, dot == std::string::npos ? frame.name.size() : dot) + ".bmp";
                if (!UsableFileName(fallback))
                    fallback = "group" + std::to_string(g + 1) + "-frame" + std::to_string(f + 1) + ".bmp";
                plain.push_back(fallback);
                if (unnamed++ == 0)
                    firstUnnamed = FrameLabel(g, f) + " \"" + frame.name + "\" as " + fallback;
            }
            std::optional<std::string> chosen;
            for (int variant = 0; !chosen; variant = variant == 0 ? 2 : variant + 1) {
                std::vector<std::string> names = variant == 0 ? plain : NameCandidates(frame.name, mask, variant);
                if (variant > 0 && names.empty()) names.push_back(std::to_string(variant) + "/" + plain.front());
                for (const std::string& n : names) {
                    auto it = taken.find(Lower(n));
                    if (it == taken.end()) {
                        taken.emplace(Lower(n), plan.files.size());
                        plan.files.push_back({n, std::move(bytes)});
                        chosen = n;
                        break;
                    }
                    if (plan.files[it->second].relative == n && plan.files[it->second].bytes == bytes) {
                        chosen = n;  // the same picture under the same name: one file serves both
                        break;
                    }
                }
            }
            ws.frames.Append(*chosen);
            ++plan.frames;
        }
        ws.frames.AddSeparator();
    }
    ws.SeparatorRefresh();
    if (unnamed > 0)
        plan.warnings.push_back(std::to_string(unnamed) + (unnamed == 1 ? " frame name" : " frame names") +
                                " cannot come from any file name under the tool's name rule, so the rebuilt DEF "
                                "names those frames differently (the first: " + firstUnnamed + ")");
    plan.project = projects::H3lFileName(outDir / defPath.stem());
    return plan;
}

// ---- Checking the rebuild -----------------------------------------------------------------

class QuietPrompter : public Prompter {
public:
    void message(const std::string& text, const std::string&, const std::string& detail) override {
        messages.push_back(detail.empty() ? text : text + " (" + detail + ")");
    }
    bool confirm(const std::string&, const std::string&) override { return true; }
    void progress(int) override {}
    std::vector<std::string> messages;
};

struct CheckResult {
    bool same = false;
    std::string difference;  // why not, when not
};

// Compiles `ws` into a scratch folder and compares the result with `original`.
CheckResult CompileAndCompare(model::Workspace ws, const Bytes& original, const fs::path& scratch) {
    CheckResult out;
    ws.settings.Edit3.text = (scratch / "rebuilt.def").string();
    QuietPrompter prompter;
    try {
        const compiler::CompileResult result = compiler::CompileDef(ws, prompter);
        if (!result.written) {
            out.difference = "the compile stopped" + (prompter.messages.empty() ? "" : ": " + prompter.messages.front());
            return out;
        }
        const Bytes rebuilt = ReadWholeFile(result.path);
        if (rebuilt == original) {
            out.same = true;
            return out;
        }
        std::size_t at = 0;
        while (at < rebuilt.size() && at < original.size() && rebuilt[at] == original[at]) ++at;
        out.difference = "it gives " + std::to_string(rebuilt.size()) + " bytes against " +
                         std::to_string(original.size()) + ", first differing at byte " + std::to_string(at);
    } catch (const ToolError& e) {
        out.difference = "the compile fails: " + std::string(e.what());
    }
    return out;
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        for (int i = 0; i < 1000 && path_.empty(); ++i) {
            fs::path p = base / ("spriteloom-extract-" + std::to_string(::getpid()) + "-" + std::to_string(i));
            if (fs::create_directory(p, ec)) path_ = p;
        }
        if (path_.empty()) throw ToolError("No scratch folder for the check could be made", base.string());
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string NotRebuilt(const CheckResult& check) {
    return "Compiling the project does not rebuild the DEF byte for byte: " + check.difference +
           ". DEFs made by other tools or with absolute offsets may not come back exactly; the frames are "
           "extracted all the same";
}

// ---- The command --------------------------------------------------------------------------

int RunExtract(const ExtractArgs& args) {
    try {
        const fs::path defPath = args.file;
        const fs::path outDir = fs::absolute(fs::path(args.outDir));
        const Bytes original = ReadWholeFile(defPath);
        const compiler::DefFile def = compiler::ReadDef(original, defPath.string());
        Plan plan = MakePlan(def, defPath, outDir);

        // Nothing is written when a file of the user's would be replaced, unless asked to.
        std::error_code ec;
        if (fs::exists(outDir, ec) && !fs::is_directory(outDir, ec))
            throw ToolError("The output folder is a file", outDir.string());
        std::vector<fs::path> targets;
        for (const PlannedFile& f : plan.files) targets.push_back(outDir / f.relative);
        targets.push_back(plan.project);
        for (const fs::path& t : targets) {
            if (!fs::exists(fs::symlink_status(t, ec))) continue;
            if (fs::is_directory(t, ec)) throw ToolError("A folder stands where extract writes a file", t.string());
            if (!args.force)
                throw ToolError("A file extract would write already exists; nothing was written (--force replaces "
                                "the files extract writes, and only those)",
                                t.string());
        }

        for (const PlannedFile& f : plan.files) {
            const fs::path target = outDir / f.relative;
            fs::create_directories(target.parent_path(), ec);
            if (ec) throw IoErrorFromErrno(ec.value(), target.parent_path().string());
            WriteFileAtomically(target, f.bytes);
        }
        model::Workspace saved = plan.workspace;
        const std::optional<fs::path> project = projects::SaveDefList(saved, outDir / defPath.stem());

        std::ostringstream out;
        out << "Extracted " << plan.frames << (plan.frames == 1 ? " frame" : " frames") << " of " << defPath.string()
            << " into " << outDir.string() << "\n";
        out << "  pictures: " << plan.files.size() << (plan.files.size() == 1 ? " BMP file\n" : " BMP files\n");
        out << "  project:  " << (project ? project->string() : std::string("(none)")) << "\n";

        std::vector<std::string> notes;
        if (!args.noCheck && project) {
            // As a user would: load the project written, then compile it.
            ScratchFolder scratch;
            model::Workspace loaded;
            loaded.FormCreate(outDir);
            QuietPrompter prompter;
            projects::LoadDefList(loaded, prompter, projects::DefListChoice{*project, projects::DefListVariant::Current},
                                  [] { return std::string(); });
            CheckResult check = CompileAndCompare(loaded, original, scratch.path());
            if (check.same) {
                out << "Compiling the project rebuilds " << defPath.filename().string() << " byte for byte.\n";
            } else if (plan.fixedSize) {
                // Loading a project shows the first frame's size as the fixed size; with the size
                // typed in again the rebuild may still match.
                const std::string shown = loaded.settings.Edit1.text + " x " + loaded.settings.Edit2.text;
                loaded.settings.Edit1.text = std::to_string(plan.fixedWidth);
                loaded.settings.Edit2.text = std::to_string(plan.fixedHeight);
                CheckResult again = CompileAndCompare(loaded, original, scratch.path());
                if (again.same) {
                    out << "Compiling the project rebuilds " << defPath.filename().string()
                        << " byte for byte once \"Fixed Size:\" is set to " << plan.fixedWidth << " x "
                        << plan.fixedHeight << " again.\n";
                    notes.push_back("Loading a project sets the \"Fixed Size:\" fields to the first frame's size (" +
                                    shown + "); this DEF was made with " +
                                    std::to_string(plan.fixedWidth) + " x " + std::to_string(plan.fixedHeight) +
                                    ", so type that size in again after loading the project");
                } else {
                    notes.push_back(NotRebuilt(check));
                }
            } else {
                notes.push_back(NotRebuilt(check));
            }
        }
        std::cout << (args.quiet ? std::string() : out.str()) << std::flush;
        for (const std::string& w : plan.warnings) std::cerr << "warning: " << TerminalText(w) << "\n";
        for (const std::string& n : notes) std::cerr << "note: " << TerminalText(n) << "\n";
        return 0;
    } catch (const ToolError& e) {
        std::cerr << "spriteloom-cli extract: " << TerminalText(e.text()) << "\n";
        if (!e.detail().empty()) std::cerr << "  " << TerminalText(e.detail()) << "\n";
        return 1;
    }
}

}  // namespace

void AddExtractCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<ExtractArgs>();
    CLI::App* extract = app.add_subcommand(
        "extract",
        "Takes a DEF file apart: one BMP per frame and a project (.h3l) that compiles them back into the DEF");
    extract->add_option("FILE", args->file, "The DEF file to take apart")->required();
    extract->add_option("OUTDIR", args->outDir, "The folder to write into (made when missing)")->required();
    extract->add_flag("--force", args->force,
                      "Replace files of the same names in OUTDIR (without it, extract writes nothing when one exists)");
    extract->add_flag("--no-check", args->noCheck, "Do not compile the project to check that it rebuilds the DEF");
    extract->add_flag("--quiet", args->quiet, "Print nothing but warnings and errors");
    extract->callback([args, &exitCode] { exitCode = RunExtract(*args); });
}

}  // namespace spriteloom::cli
