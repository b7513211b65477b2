#include "compiler/ExtractCheck.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "compiler/CompileDef.h"
#include "compiler/ExtractWriter.h"
#include "model/FileIo.h"
#include "model/Prompter.h"
#include "model/ToolError.h"
#include "compiler/SettingsOverride.h"
#include "projects/LoadInput.h"

namespace spriteloom::compiler {

namespace {

namespace fs = std::filesystem;

// Keeps what the load and the compile report; questions are answered OK.
class QuietPrompter : public Prompter {
public:
    // The detail is folded into the same string, since the first message kept here may become the
    // reason given for a stopped compile.
    void message(const std::string& text, const std::string&, const std::string& detail) override {
        messages.push_back(detail.empty() ? text : text + " (" + detail + ")");
    }
    bool confirm(const std::string&, const std::string&) override { return true; }
    void progress(int) override {}
    std::vector<std::string> messages;
};

// Whether two files hold the same bytes, compared piece by piece; where they first differ.
struct FileComparison {
    bool same = false;
    // firstDifference counts from 0 and means something only while same is false.
    std::uint64_t sizeA = 0, sizeB = 0, firstDifference = 0;
};

// `skipped`: offsets of 13-byte frame names that are not compared (in both files).
FileComparison CompareFiles(const fs::path& a, const fs::path& b, const std::vector<std::uint64_t>& skipped) {
    ReadOnlyFile fa(a), fb(b);
    FileComparison out;
    out.sizeA = fa.size();
    out.sizeB = fb.size();
    constexpr std::size_t kPiece = 1 << 20;
    std::vector<std::uint8_t> x(kPiece), y(kPiece);
    for (std::uint64_t at = 0;; at += kPiece) {
        const std::size_t nx = fa.ReadAt(at, x.data(), kPiece);
        const std::size_t ny = fb.ReadAt(at, y.data(), kPiece);
        const std::size_t n = std::min(nx, ny);
        for (std::uint64_t from : skipped)
            for (std::uint64_t i = std::max(from, at); i < from + 13 && i < at + n; ++i) x[i - at] = y[i - at] = 0;
        const auto differ = std::mismatch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), y.begin());
        if (differ.first != x.begin() + static_cast<std::ptrdiff_t>(n) || nx != ny) {
            out.firstDifference = at + static_cast<std::uint64_t>(differ.first - x.begin());
            return out;
        }
        if (n < kPiece) break;
    }
    out.same = true;
    return out;
}

struct Comparison {
    bool same = false;
    std::string difference;  // why not, when not
};

// Compiles `ws` into the scratch folder and compares the result with the DEF `original`.
Comparison CompileAndCompare(model::Workspace ws, const fs::path& original, const fs::path& scratch,
                             const std::vector<std::uint64_t>& skipped) {
    Comparison out;
    ws.settings.defFile.text = (scratch / "rebuilt.def").string();
    QuietPrompter prompter;
    try {
        const CompileResult result = CompileDef(ws, prompter);
        if (!result.written) {
            out.difference = "the compile stopped" + (prompter.messages.empty() ? "" : ": " + prompter.messages.front());
            return out;
        }
        const FileComparison files = CompareFiles(result.path, original, skipped);
        std::error_code ec;
        fs::remove(result.path, ec);
        if (files.same) {
            out.same = true;
            return out;
        }
        out.difference = "it gives " + std::to_string(files.sizeA) + " bytes against " + std::to_string(files.sizeB) +
                         ", first differing at byte " + std::to_string(files.firstDifference);
    } catch (const ToolError& e) {
        out.difference = "the compile fails: " + std::string(e.what());
    }
    return out;
}

std::string NotRebuilt(const Comparison& comparison) {
    // Expects a comparison that failed; only then does difference hold text.
    return "Compiling the project does not rebuild the DEF byte for byte: " + comparison.difference +
           ". DEFs made by other tools or with absolute offsets may not come back exactly; the frames are "
           "extracted all the same";
}

}  // namespace

RebuildCheck CheckRebuild(const ExtractPlan& plan) {
    RebuildCheck out;
    const std::string defName = plan.def.filename().string();
    const fs::path& original = plan.def;
    ScratchFolder scratch(plan.outDir);
    model::Workspace loaded;
    loaded.Start(plan.outDir);
    QuietPrompter prompter;
    // As the printed command compiles it: the project (or the JSON), then the flags printed
    // with it, which the project cannot hold.
    const std::filesystem::path project = plan.PathOf(plan.project.relative);
    projects::LoadInput(loaded, prompter, projects::InputChoice{project}, [] { return std::string(); });
    ApplySettingsOverride(loaded, SettingsOverrideFromFlags(plan.compileFlags), project.string());
    // The names of the frames written under other names come back as those names.
    std::vector<std::uint64_t> skipped;
    for (const ExtractPlan::RenamedFrame& r : plan.renamed) skipped.push_back(r.nameOffset);
    const std::string butNames =
        skipped.empty() ? std::string()
                        : " but for the names of the " + std::to_string(skipped.size()) +
                              (skipped.size() == 1 ? " frame" : " frames") + " written under other names";
    const Comparison check = CompileAndCompare(loaded, original, scratch.path(), skipped);
    if (check.same) {
        out.rebuilt = true;
        out.summary = "Compiling the project rebuilds " + defName + " byte for byte" + butNames + ".";
        return out;
    }
    if (plan.fixedSize) {
        // Loading a project shows the first frame's size as the fixed size; with the size typed
        // in again the rebuild may still match.
        const std::string shown = loaded.settings.fixedWidth.text + " x " + loaded.settings.fixedHeight.text;
        const std::string fixed = std::to_string(plan.fixedWidth) + " x " + std::to_string(plan.fixedHeight);
        loaded.settings.fixedWidth.text = std::to_string(plan.fixedWidth);
        loaded.settings.fixedHeight.text = std::to_string(plan.fixedHeight);
        if (CompileAndCompare(loaded, original, scratch.path(), skipped).same) {
            out.rebuilt = true;
            out.summary = "Compiling the project rebuilds " + defName + " byte for byte" + butNames +
                          " once \"Fixed Size:\" is set to " + fixed + " again.";
            out.notes.push_back("Loading a project sets the \"Fixed Size:\" fields to the first frame's size (" + shown +
                                "); this DEF was made with " + fixed +
                                ", so type that size in again after loading the project");
            return out;
        }
    }
    out.notes.push_back(NotRebuilt(check));
    return out;
}

}  // namespace spriteloom::compiler
