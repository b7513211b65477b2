#include "compiler/ExtractCheck.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

#include "compiler/CompileDef.h"
#include "model/FileIo.h"
#include "model/Prompter.h"
#include "model/ToolError.h"
#include "projects/AnimationJson.h"
#include "projects/DefList.h"

namespace spriteloom::compiler {

namespace {

namespace fs = std::filesystem;

// Keeps what the load and the compile report; questions are answered OK.
class QuietPrompter : public Prompter {
public:
    void message(const std::string& text, const std::string&, const std::string& detail) override {
        messages.push_back(detail.empty() ? text : text + " (" + detail + ")");
    }
    bool confirm(const std::string&, const std::string&) override { return true; }
    void progress(int) override {}
    std::vector<std::string> messages;
};

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        std::random_device random;
        for (int i = 0; i < 100 && path_.empty(); ++i) {
            fs::path p = base / ("spriteloom-extract-" + std::to_string(random()) + "-" + std::to_string(i));
            if (fs::create_directory(p, ec)) path_ = p;
        }
        if (path_.empty()) throw ToolError("No scratch folder for the check could be made", base.string());
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Comparison {
    bool same = false;
    std::string difference;  // why not, when not
};

// Compiles `ws` into the scratch folder and compares the result with `original`.
Comparison CompileAndCompare(model::Workspace ws, std::span<const std::uint8_t> original, const fs::path& scratch) {
    Comparison out;
    ws.settings.Edit3.text = (scratch / "rebuilt.def").string();
    QuietPrompter prompter;
    try {
        const CompileResult result = CompileDef(ws, prompter);
        if (!result.written) {
            out.difference = "the compile stopped" + (prompter.messages.empty() ? "" : ": " + prompter.messages.front());
            return out;
        }
        const std::vector<std::uint8_t> rebuilt = ReadWholeFile(result.path);
        if (std::equal(rebuilt.begin(), rebuilt.end(), original.begin(), original.end())) {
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

std::string NotRebuilt(const Comparison& comparison) {
    return "Compiling the project does not rebuild the DEF byte for byte: " + comparison.difference +
           ". DEFs made by other tools or with absolute offsets may not come back exactly; the frames are "
           "extracted all the same";
}

}  // namespace

RebuildCheck CheckRebuild(const ExtractPlan& plan, std::span<const std::uint8_t> original) {
    RebuildCheck out;
    const std::string defName = plan.def.filename().string();
    ScratchFolder scratch;
    model::Workspace loaded;
    loaded.FormCreate(plan.outDir);
    QuietPrompter prompter;
    if (plan.form.project == ExtractProject::AnimationJson) {
        // As the printed command compiles it: the JSON, then its flags (the DEF type, the encoding).
        projects::LoadAnimationJson(loaded, plan.PathOf(plan.project));
        loaded.settings.SetItemIndex(model::Combo::ComboBox1, plan.workspace.settings.ComboBox1.itemIndex);
        loaded.settings.SetItemIndex(model::Combo::ComboBox2, plan.workspace.settings.ComboBox2.itemIndex);
    } else {
        projects::LoadDefList(loaded, prompter,
                              projects::DefListChoice{plan.PathOf(plan.project), projects::DefListVariant::Current},
                              [] { return std::string(); });
    }
    const Comparison check = CompileAndCompare(loaded, original, scratch.path());
    if (check.same) {
        out.rebuilt = true;
        out.summary = "Compiling the project rebuilds " + defName + " byte for byte.";
        return out;
    }
    if (plan.fixedSize) {
        // Loading a project shows the first frame's size as the fixed size; with the size typed
        // in again the rebuild may still match.
        const std::string shown = loaded.settings.Edit1.text + " x " + loaded.settings.Edit2.text;
        const std::string fixed = std::to_string(plan.fixedWidth) + " x " + std::to_string(plan.fixedHeight);
        loaded.settings.Edit1.text = std::to_string(plan.fixedWidth);
        loaded.settings.Edit2.text = std::to_string(plan.fixedHeight);
        if (CompileAndCompare(loaded, original, scratch.path()).same) {
            out.rebuilt = true;
            out.summary = "Compiling the project rebuilds " + defName + " byte for byte once \"Fixed Size:\" is set to " +
                          fixed + " again.";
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
