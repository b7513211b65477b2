#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/TerminalText.h"
#include "compiler/CompileDef.h"
#include "imaging/PaletteMapping.h"
#include "model/ToolError.h"
#include "model/Workspace.h"
#include "projects/AnimationJson.h"
#include "projects/BmpFolderChoice.h"
#include "projects/DefList.h"

namespace spriteloom::cli {

namespace {

struct CompileArgs {
    std::string project;
    std::string output;
    std::string bmpFolder;
    bool oldFormat = false;
    bool yes = false;
    bool quiet = false;
    bool nearest = false;
    int jobs = 0;
    std::string defType;  // "$42", "0x42" or "42"; empty: the project's
    int encoding = -1;    // 0 to 3; -1: the project's
};

// The DEF type of --def-type: two hexadecimal digits of 40 to 49, with or without "$" or "0x".
std::optional<std::uint32_t> ParseDefType(std::string text) {
    if (text.starts_with("$")) text.erase(0, 1);
    else if (text.starts_with("0x") || text.starts_with("0X")) text.erase(0, 2);
    if (text.size() != 2 || !std::isxdigit(static_cast<unsigned char>(text[0])) ||
        !std::isxdigit(static_cast<unsigned char>(text[1])))
        return std::nullopt;
    const std::uint32_t code = static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    if (code < 0x40 || code > 0x49) return std::nullopt;
    return code;
}

// --def-type and --encoding over what the project or animation file set. Set as the project's
// own values are set when it is loaded: neither changes any other setting.
void OverrideSettings(const CompileArgs& args, model::Settings& settings) {
    if (!args.defType.empty())
        settings.SetItemIndex(model::Combo::ComboBox1, model::FormatsItemOf(*ParseDefType(args.defType)));
    if (args.encoding >= 0) settings.SetItemIndex(model::Combo::ComboBox2, model::TypeItemOf(args.encoding));
}

// The person at the terminal: notices go to stderr, questions are answered by --yes (OK) or
// Cancel, and the gauge is a bar on stderr when stderr is a terminal.
class TerminalPrompter : public Prompter {
public:
    TerminalPrompter(const Diagnostics& diagnostics, bool yes, bool showProgress)
        : diagnostics_(diagnostics), yes_(yes), showProgress_(showProgress) {}
    ~TerminalPrompter() override { ClearBar(); }

    void message(const std::string& text, const std::string& /*caption*/, const std::string& detail) override {
        diagnostics_.Notice(text, detail);
    }

    bool confirm(const std::string& text, const std::string& /*caption*/) override {
        diagnostics_.Notice(text + (yes_ ? " OK (--yes)" : " Cancel (--yes answers OK)"));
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
};

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%02X", value);
    return text;
}

void PrintSummary(const compiler::CompileResult& result) {
    std::cout << "wrote " << TerminalText(result.path.string()) << " (" << result.bytes << " bytes)\n"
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
    add(model::Combo::ComboBox1, "DEF type", "\"Formats\"");
    add(model::Combo::ComboBox2, "frame encoding", "\"Type\"");
    return text;
}

int Compile(const CompileArgs& args, TerminalPrompter& prompter, const Diagnostics& diagnostics) {
    model::Workspace workspace;
    workspace.FormCreate(WorkingFolder(args.project));

    const std::filesystem::path project = AbsolutePath(args.project);
    std::string bmpFolder;
    if (!args.bmpFolder.empty()) bmpFolder = projects::WithTrailingSeparator(AbsolutePath(args.bmpFolder).string());
    const projects::DefListChoice choice{
        project, args.oldFormat ? projects::DefListVariant::Old : projects::DefListVariant::Current};

    if (projects::HasJsonEnding(project)) {
        // The game engine's animation file: frames and group ids, the rest the start values.
        if (!args.bmpFolder.empty() || args.oldFormat) {
            diagnostics.Notice("--bmp-folder and --old-format are for .h3l projects, not animation files; nothing compiled");
            return 1;
        }
        projects::LoadAnimationJson(workspace, project);
    } else {
        // The load reports "Error read from H3l file" itself and keeps what it read; a project
        // read only in part is never compiled.
        projects::DefListLoadResult load =
            projects::LoadDefList(workspace, prompter, choice, [&bmpFolder] { return bmpFolder; });
        if (!load.complete) {
            std::string where = load.failedLine > 0 ? "line " + std::to_string(load.failedLine) + ": " : "";
            diagnostics.Notice(where + load.failure + "; nothing compiled");
            return 1;
        }
    }
    OverrideSettings(args, workspace.settings);

    if (!args.output.empty()) workspace.settings.Edit3.text = AbsolutePath(args.output).string();

    compiler::CompileOptions options;
    options.jobs = args.jobs;
    options.missingColours = args.nearest ? compiler::MissingColours::Nearest : compiler::MissingColours::Refuse;
    options.sources = {project};
    compiler::CompileResult result = compiler::CompileDef(workspace, prompter, options);
    if (!result.written) {
        if (prompter.cancelled())
            diagnostics.Notice("stopped at the palette check's question; nothing written (--yes goes on)");
        else
            diagnostics.Error(NoItemText(workspace) + "; nothing written", workspace.source.file().string());
        return 1;
    }
    if (!args.quiet) PrintSummary(result);
    return 0;
}

int RunCompile(const CompileArgs& args) {
    Diagnostics diagnostics("compile", args.project, std::cerr);
    TerminalPrompter prompter(diagnostics, args.yes, !args.quiet && ::isatty(STDERR_FILENO));
    diagnostics.SetBeforeEachLine([&prompter] { prompter.ClearBar(); });
    return RunCommand(diagnostics, [&] {
        try {
            return Compile(args, prompter, diagnostics);
        } catch (const imaging::MissingColours& e) {
            diagnostics.Error(e.text(), e.detail());
            diagnostics.Notice("nothing written; --nearest maps every colour the palette lacks to the nearest colour "
                               "of entries 8 to 255");
            return 1;
        } catch (const ToolError& e) {
            // Projects made on Windows name their frames with backslashes and drive letters,
            // which name no file here; --bmp-folder looks for the frames by their file names.
            if (!args.bmpFolder.empty() || e.text() != "File not found" || e.detail().find('\\') == std::string::npos)
                throw;
            diagnostics.Error(e.text(), e.detail());
            diagnostics.Notice("the project names its frames with Windows paths; --bmp-folder DIR looks for every "
                               "frame in DIR by its file name");
            return 1;
        }
    });
}

}  // namespace

void AddCompileCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<CompileArgs>();
    CLI::App* compile = app.add_subcommand(
        "compile",
        "Load a .h3l project as \"Load DefList\" does and compile it as \"Create Def File\" does. "
        "Writes Temp.def in the project's folder unless -o names another file.");
    compile->add_option("project", args->project,
                        "The project file (.h3l), or the game engine's animation file (.json: its frames and group "
                        "ids, every other setting the window's start values; the DEF is NAME.def beside it)")
        ->required();
    compile->add_option("--def-type", args->defType, "The DEF type, 40 to 49 in hexadecimal (\"$42\", \"0x42\" or "
                                                     "\"42\"), over the project's \"Formats\"")
        ->check([](const std::string& text) {
            return ParseDefType(text) ? std::string() : "--def-type takes 40 to 49 (hexadecimal), with or without $ or 0x";
        });
    compile->add_option("--encoding", args->encoding, "The frame encoding type, 0 to 3, over the project's \"Type\"")
        ->check(CLI::Range(0, 3));
    compile->add_option("-o,--output", args->output, "The DEF file to write (default: Temp.def beside the project)");
    compile->add_option("--bmp-folder", args->bmpFolder,
                        "Look for every frame in this folder instead of the folders the project names")
        ->check(CLI::ExistingDirectory);
    compile->add_flag("--old-format", args->oldFormat, "The project is of the old kind: frame lines only, no header");
    compile->add_flag("--yes", args->yes,
                      "Answer OK when the palette check asks whether to go on (default: Cancel, nothing written)");
    compile->add_flag("--nearest", args->nearest,
                      "Put true-colour pixels whose colour the DEF's palette lacks on the nearest colour of entries "
                      "8 to 255, and say how many (default: such a frame is refused)");
    compile->add_flag("--quiet", args->quiet, "No summary and no progress bar (failures and notices still go to stderr)");
    compile->add_option("--jobs", args->jobs, "Threads that read and encode frames (0: one per processor)")
        ->check(CLI::Range(0, 1024));
    compile->callback([args, &exitCode] { exitCode = RunCompile(*args); });
}

}  // namespace spriteloom::cli
