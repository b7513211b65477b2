// The body of `compile`: every input becomes a plan (a DefList, an animation file or a folder
// fills a workspace, the flags go over its settings, the plan is made), the plans run on one
// pool of threads, and each input's outcome is printed as its DEF is done.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CompileArgs.h"
#include "cli/Diagnostics.h"
#include "model/TerminalText.h"
#include "compiler/CompileDef.h"
#include "compiler/CompileReport.h"
#include "compiler/InputsReport.h"
#include "compiler/DepFile.h"
#include "imaging/FrameFile.h"
#include "imaging/PaletteMapping.h"
#include "model/ToolError.h"
#include "model/Workspace.h"
#include "projects/BmpFolderChoice.h"
#include "projects/DefList.h"
#include "projects/LoadInput.h"

namespace spriteloom::cli {

namespace {

namespace fs = std::filesystem;

// The person at the terminal: notices go to stderr (and into the report), questions are
// answered by --yes (OK) or Cancel, and the gauge is a bar on stderr when stderr is a terminal.
class TerminalPrompter : public Prompter {
public:
    TerminalPrompter(const Diagnostics& diagnostics, bool yes, bool showProgress)
        : diagnostics_(diagnostics), yes_(yes), showProgress_(showProgress) {}
    ~TerminalPrompter() override { ClearBar(); }

    void message(const std::string& text, const std::string& /*caption*/, const std::string& detail) override {
        diagnostics_.Notice(text, detail);
        notices_.push_back(detail.empty() ? text : text + ": " + detail);
    }

    // A notice that ends with its own full stop (the crop warning, which names its frames) gets
    // no path behind it, which would read as part of its last sentence; any other names what it
    // concerns as a message does.
    void notice(const std::string& text, const std::string& caption, const std::string& detail) override {
        message(text, caption, !text.empty() && text.back() == '.' ? std::string() : detail);
    }

    bool confirm(const std::string& text, const std::string& /*caption*/) override {
        const std::string answered = text + (yes_ ? " OK (--yes)" : " Cancel (--yes answers OK)");
        diagnostics_.Notice(answered);
        notices_.push_back(answered);
        if (!yes_) cancelled_ = true;
        return yes_;
    }

    void progress(int percent) override {
        if (!showProgress_) return;
        if (percent <= 0) {
            ClearBar();
            return;
        }
        constexpr int kWidth = 40;
        int filled = percent * kWidth / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(), percent);
        std::fflush(stderr);
        barShown_ = true;
    }

    bool cancelled() const { return cancelled_; }
    const std::vector<std::string>& notices() const { return notices_; }

    // Before any line on stderr.
    void ClearBar() {
        if (!barShown_) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        barShown_ = false;
    }

private:
    const Diagnostics& diagnostics_;
    bool yes_;
    bool showProgress_;
    bool barShown_ = false;
    bool cancelled_ = false;
    std::vector<std::string> notices_;
};

using projects::InputKind;

// One input and everything of its compile.
struct Input {
    std::string given;    // as typed
    fs::path path;        // absolute
    InputKind kind = InputKind::Project;
    fs::path output;      // the DEF, absolute
    std::string target;   // the DEF as the make rule names it
    std::unique_ptr<Diagnostics> diagnostics;
    std::unique_ptr<TerminalPrompter> prompter;
    model::Workspace workspace;
    std::vector<fs::path> groupFolders;  // a folder input's group folders, for the make rule
    std::unique_ptr<compiler::CompileGauge> gauge;
    std::optional<compiler::CompilePlan> plan;
    std::optional<std::string> rule;  // --deps: the make rule, made before anything is written
    compiler::InputReport report;
};

// "art/knight/" and "art/knight/." are the folder knight.
fs::path FolderPath(const fs::path& path) {
    fs::path folder = path.lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) folder = folder.parent_path();
    return folder;
}

// The name of NAME.def: the project's or the folder's.
// A path, not text: on Windows a path made from text would read its UTF-8 as another code page.
fs::path DefName(const Input& in) {
    fs::path name = in.kind == InputKind::Folder ? FolderPath(in.path).filename() : in.path.stem();
    name += ".def";
    return name;
}

// Where an input's DEF goes when neither -o nor --out-dir says: a project's Temp.def in its
// folder (as the window writes it after loading the project), NAME.def beside anything else.
fs::path DefaultOutput(const Input& in) {
    switch (in.kind) {
        case InputKind::Project: return in.path.parent_path() / "Temp.def";
        case InputKind::AnimationJson:
        case InputKind::Aseprite:
        case InputKind::SpriteSheet: return in.path.parent_path() / DefName(in);
        case InputKind::Folder: break;
    }
    return FolderPath(in.path).parent_path() / DefName(in);
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%02X", value);
    return text;
}

void PrintSummary(const compiler::CompileResult& result) {
    std::cout << "wrote " << model::TerminalText(result.path.string()) << " (" << result.bytes << " bytes)\n"
              << "DEF type " << Hex(result.defType) << ", frame size " << result.width << " x " << result.height
              << ", " << result.groups.size() << (result.groups.size() == 1 ? " group" : " groups") << "\n";
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        const auto& group = result.groups[g];
        std::cout << "  group " << g + 1 << ": id " << group.id << ", " << group.frames
                  << (group.frames == 1 ? " frame" : " frames") << "\n";
    }
    std::cout.flush();
}

// Which of the two choices a compile needs the project leaves without an item, with the lines
// that hold them: "the project selects no DEF type ("Formats", line 2)".
std::string NoItemText(const model::Workspace& workspace) {
    std::string text;
    auto add = [&](model::Combo box, const char* what, const char* caption) {
        if (workspace.settings.combo(box).itemIndex >= 0) return;
        const int line = workspace.source.SettingLine(workspace.settings, box);
        text += std::string(text.empty() ? "the project selects no " : " and no ") + what + " (" + caption +
                (line ? ", line " + std::to_string(line) : "") + ")";
    };
    add(model::Combo::DefType, "DEF type", "\"Formats\"");
    add(model::Combo::Encoding, "frame encoding", "\"Type\"");
    return text;
}

class CompileInputs {
public:
    explicit CompileInputs(const CompileArgs& args) : args_(args) {}

    int Run() {
        cwd_ = WorkingFolder(args_.inputs.front());
        const fs::path& cwd = cwd_;
        const bool one = args_.inputs.size() == 1;
        const bool showProgress = one && !args_.quiet && !args_.json && ::isatty(STDERR_FILENO);
        for (const std::string& given : args_.inputs) {
            auto in = std::make_unique<Input>();
            in->given = given;
            in->path = AbsolutePath(given);
            in->kind = projects::KindOfInput(in->path);
            // With several inputs every line names its input.
            in->diagnostics = std::make_unique<Diagnostics>(one ? "compile" : "compile: " + given, given, std::cerr);
            in->prompter = std::make_unique<TerminalPrompter>(*in->diagnostics, args_.yes, showProgress);
            TerminalPrompter* prompter = in->prompter.get();
            in->diagnostics->SetBeforeEachLine([prompter] { prompter->ClearBar(); });
            if (!args_.output.empty()) {
                in->output = AbsolutePath(args_.output);
                in->target = args_.output;
            } else {
                in->output = args_.outDir.empty() ? DefaultOutput(*in) : AbsolutePath(args_.outDir) / DefName(*in);
                in->target = compiler::DepFilePath(in->output, cwd);
            }
            in->report.input = given;
            in->report.output = in->output;
            inputs_.push_back(std::move(in));
        }
        if (!RefuseClashes()) return 1;
        if (!args_.outDir.empty()) fs::create_directories(AbsolutePath(args_.outDir));

        for (auto& in : inputs_) Plan(*in);

        std::vector<compiler::PlanRun> runs;
        std::vector<Input*> running;
        for (auto& in : inputs_) {
            if (!in->plan) continue;
            runs.push_back({&*in->plan, in->gauge.get(), in->rule ? &*in->rule : nullptr, in->given});
            running.push_back(in.get());
        }
        compiler::RunCompilePlans(runs, CompileOptions(), compiler::EncodeFrame,
                                  [&](std::size_t i, compiler::PlanOutcome outcome) {
                                      Finish(*running[i], std::move(outcome));
                                  });

        bool allOk = true;
        std::vector<compiler::InputReport> reports;
        for (auto& in : inputs_) {
            allOk = allOk && in->report.ok;
            reports.push_back(in->report);
        }
        if (args_.json) std::cout << compiler::InputsReportJson(reports) << std::flush;
        return allOk ? 0 : 1;
    }

private:
    // Two inputs that would write one file stop the whole command before anything is read. (A
    // DEF that would replace an input is refused by its run, as for one input.)
    bool RefuseClashes() {
        auto key = [](const fs::path& p) {
            std::error_code ec;
            const fs::path canonical = fs::weakly_canonical(p, ec);
            return ec ? p.lexically_normal() : canonical;
        };
        std::map<fs::path, const Input*> outputs;
        bool clash = false;
        for (const auto& in : inputs_) {
            const auto [other, fresh] = outputs.emplace(key(in->output), in.get());
            if (fresh) continue;
            Top().Error(other->second->given + " and " + in->given + " would both write the same DEF",
                        in->output.string());
            clash = true;
        }
        if (clash) Top().Notice("nothing compiled; give each input its own DEF (-o, --out-dir)");
        return !clash;
    }

    const Diagnostics& Top() {
        if (!top_) top_ = std::make_unique<Diagnostics>("compile", args_.inputs.front(), std::cerr);
        return *top_;
    }

    // Loads the input, sets the flags over its settings and makes its plan; a failure is
    // reported and leaves the input without a plan.
    void Plan(Input& in) {
        const Diagnostics& diagnostics = *in.diagnostics;
        try {
            model::Workspace& workspace = in.workspace;
            workspace.Start(WorkingFolder(in.given));
            if (in.kind != InputKind::Project && (!args_.bmpFolder.empty() || args_.oldFormat)) {
                const std::string text = std::string("--bmp-folder and --old-format are for .h3l projects, not ") +
                                         (in.kind == InputKind::Folder        ? "folders"
                                          : in.kind == InputKind::Aseprite  ? ".aseprite files"
                                          : in.kind == InputKind::SpriteSheet ? "sprite sheets"
                                                                              : "animation files");
                diagnostics.Notice(text + "; nothing compiled");
                Failed(in, text, in.path.string());
                return;
            }
            std::string bmpFolder;
            if (!args_.bmpFolder.empty())
                bmpFolder = projects::WithTrailingSeparator(AbsolutePath(args_.bmpFolder).string());
            const projects::InputChoice choice{
                in.path, args_.oldFormat ? projects::DefListVariant::Old : projects::DefListVariant::Current};
            // A project's load reports "Error read from H3l file" itself and keeps what it read;
            // a project read only in part is never compiled.
            const projects::LoadedInput loaded =
                projects::LoadInput(workspace, *in.prompter, choice, [&bmpFolder] { return bmpFolder; });
            if (!loaded.complete) {
                const std::string why = projects::DefListLoadFailureText(loaded.project);
                diagnostics.Notice(why + "; nothing compiled");
                Failed(in, why, in.path.string());
                return;
            }
            in.groupFolders = loaded.groupFolders;
            compiler::ApplySettingsOverride(workspace, args_.settings, in.path.string());
            workspace.settings.defFile.text = in.output.string();
            workspace.alphaThreshold = args_.alphaThreshold;
            workspace.canvas = args_.canvas;

            in.gauge = std::make_unique<compiler::CompileGauge>(*in.prompter);
            compiler::PreparedCompile prepared =
                compiler::PrepareCompile(workspace, *in.prompter, *in.gauge, CompileOptions());
            switch (prepared.stop) {
                case compiler::CompileStop::None:
                    // The rule is made now: a name it cannot hold fails the input before anything is
                    // written, and the rule is committed with the DEF.
                    if (args_.deps) in.rule = MakeRule(in, *prepared.plan);
                    in.plan = std::move(*prepared.plan);
                    return;
                case compiler::CompileStop::PaletteCheck:
                    diagnostics.Notice("stopped at the palette check's question; nothing written (--yes goes on)");
                    Failed(in, "stopped at the palette check's question", in.path.string());
                    return;
                case compiler::CompileStop::NoItem: {
                    const std::string text = NoItemText(workspace) + "; nothing written";
                    diagnostics.Error(text, workspace.source.file().string());
                    Failed(in, text, workspace.source.file().empty() ? in.path.string() : workspace.source.file().string());
                    return;
                }
                // The notice "Please enter files for compile" has been printed.
                case compiler::CompileStop::EmptyList:
                    Failed(in, "Please enter files for compile", in.path.string());
                    return;
                // Never asked here: the command line refuses missing colours or, with --nearest,
                // maps them.
                case compiler::CompileStop::MissingColours: break;
            }
        } catch (...) {
            Failed(in, std::current_exception());
        }
    }

    // The options of every input's compile: the threads, what missing colours do, and the
    // files no DEF may replace.
    compiler::CompileOptions CompileOptions() const {
        compiler::CompileOptions options;
        options.jobs = args_.jobs;
        options.missingColours = args_.nearest ? compiler::MissingColours::Nearest : compiler::MissingColours::Refuse;
        for (const auto& in : inputs_) options.sources.push_back(in->path);
        return options;
    }

    // The make rule of an input's DEF: the input, its group folders and every frame.
    std::string MakeRule(const Input& in, const compiler::CompilePlan& plan) const {
        std::vector<std::string> prerequisites{in.given};
        for (const fs::path& folder : in.groupFolders) prerequisites.push_back(compiler::DepFilePath(folder, cwd_));
        for (const compiler::PlannedGroup& group : plan.groups)
            for (const compiler::PlannedFrame& frame : group.frames)
                for (const fs::path& file : imaging::FilesOfFrame(frame.file))
                    prerequisites.push_back(compiler::DepFilePath(file, cwd_));
        return compiler::DepFileText(in.target, prerequisites);
    }

    // The plan's DEF is written (with its rule), or its run failed.
    void Finish(Input& in, compiler::PlanOutcome outcome) {
        if (outcome.failure) {
            Failed(in, outcome.failure);
            return;
        }
        compiler::AnnounceCompile(outcome.result, *in.prompter);
        if (!args_.quiet && !args_.json) PrintSummary(outcome.result);
        in.report.ok = true;
        in.report.result = std::move(outcome.result);
        in.report.warnings = in.prompter->notices();
    }

    void Failed(Input& in, const std::string& text, const std::string& file) {
        in.report.ok = false;
        in.report.errorText = text;
        in.report.errorFile = file;
        in.report.warnings = in.prompter->notices();
    }

    // Prints a failure as the command prints it and puts it into the report.
    void Failed(Input& in, std::exception_ptr failure) {
        const Diagnostics& diagnostics = *in.diagnostics;
        try {
            std::rethrow_exception(failure);
        } catch (const imaging::MissingColours& e) {
            diagnostics.Error(e.text(), e.detail());
            diagnostics.Notice("nothing written; --nearest maps every colour the palette lacks to the nearest colour "
                               "of entries 8 to 255");
            Failed(in, e.text(), e.detail());
        } catch (const ToolError& e) {
            diagnostics.Error(e.text(), e.detail());
            // Projects made on Windows name their frames with backslashes and drive letters,
            // which name no file here; --bmp-folder looks for the frames by their file names.
            if (args_.bmpFolder.empty() && e.text() == "File not found" && e.detail().find('\\') != std::string::npos)
                diagnostics.Notice("the project names its frames with Windows paths; --bmp-folder DIR looks for every "
                                   "frame in DIR by its file name");
            Failed(in, e.text(), e.detail().empty() ? in.path.string() : e.detail());
        } catch (...) {
            // The report says what stderr says.
            const Diagnostics::Failure printed = diagnostics.CurrentFailure();
            Failed(in, printed.text, printed.detail.empty() ? in.path.string() : printed.detail);
        }
    }

    const CompileArgs& args_;
    fs::path cwd_;  // the folder the make rules are relative to
    std::vector<std::unique_ptr<Input>> inputs_;
    std::unique_ptr<Diagnostics> top_;
};

}  // namespace

int RunCompileInputs(const CompileArgs& args) {
    Diagnostics diagnostics("compile", args.inputs.empty() ? std::string() : args.inputs.front(), std::cerr);
    return RunCommand(diagnostics, [&] { return CompileInputs(args).Run(); });
}

}  // namespace spriteloom::cli
