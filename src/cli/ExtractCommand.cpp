// `extract`: takes a DEF file apart into one BMP per frame and a project (.h3l) that compiles
// them back into the same DEF. What is written is planned in the core (compiler/ExtractPlan),
// and so is the check that the project rebuilds the DEF (compiler/ExtractCheck); this command
// parses, refuses to replace files, writes and prints.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "compiler/DefReader.h"
#include "compiler/ExtractCheck.h"
#include "compiler/ExtractPlan.h"
#include "model/FileIo.h"
#include "model/ToolError.h"

namespace spriteloom::cli {

namespace {

namespace fs = std::filesystem;

struct ExtractArgs {
    std::string file;
    std::string outDir;
    bool force = false;
    bool noCheck = false;
    bool quiet = false;
    bool png = false;
    bool animJson = false;
};

// Every file of the plan, the pictures first and the project last.
std::vector<const compiler::ExtractFile*> FilesOf(const compiler::ExtractPlan& plan) {
    std::vector<const compiler::ExtractFile*> files;
    for (const compiler::ExtractFile& f : plan.pictures) files.push_back(&f);
    files.push_back(&plan.project);
    return files;
}

// Nothing is written when a file of the user's would be replaced, unless asked to.
void RefuseToReplace(const compiler::ExtractPlan& plan, bool force) {
    std::error_code ec;
    if (fs::exists(plan.outDir, ec) && !fs::is_directory(plan.outDir, ec))
        throw ToolError("The output folder is a file", plan.outDir.string());
    for (const compiler::ExtractFile* f : FilesOf(plan)) {
        const fs::path target = plan.PathOf(*f);
        if (!fs::exists(fs::symlink_status(target, ec))) continue;
        if (fs::is_directory(target, ec)) throw ToolError("A folder stands where extract writes a file", target.string());
        if (!force)
            throw ToolError("A file extract would write already exists; nothing was written (--force replaces "
                            "the files extract writes, and only those)",
                            target.string());
    }
}

void Write(const compiler::ExtractPlan& plan) {
    for (const compiler::ExtractFile* f : FilesOf(plan)) {
        const fs::path target = plan.PathOf(*f);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) throw IoErrorFromErrno(ec.value(), target.parent_path().string());
        WriteFileAtomically(target, f->bytes);
    }
}

// A word of a shell command, quoted when it needs to be.
std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                                "0123456789/._-+,:@%") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int Extract(const ExtractArgs& args, const Diagnostics& diagnostics) {
    const fs::path defPath = args.file;
    const fs::path outDir = AbsolutePath(args.outDir);
    const std::vector<std::uint8_t> original = ReadWholeFile(defPath);
    const compiler::DefFile def = compiler::ReadDef(original, defPath.string());
    compiler::ExtractForm form;
    if (args.png || args.animJson) form.pictures = compiler::ExtractPictures::Png;
    if (args.animJson) form.project = compiler::ExtractProject::AnimationJson;
    const compiler::ExtractPlan plan = compiler::PlanExtract(def, defPath, outDir, form);
    RefuseToReplace(plan, args.force);
    Write(plan);

    std::ostringstream out;
    out << "Extracted " << plan.frames << (plan.frames == 1 ? " frame" : " frames") << " of " << defPath.string()
        << " into " << outDir.string() << "\n";
    const char* kind = form.pictures == compiler::ExtractPictures::Png ? " PNG file" : " BMP file";
    out << "  pictures: " << plan.pictures.size() << kind << (plan.pictures.size() == 1 ? "\n" : "s\n");
    out << "  project:  " << plan.PathOf(plan.project).string() << "\n";
    if (!plan.compileFlags.empty()) {
        // The animation file holds the frames and ids; the command gives it the rest.
        out << "  rebuild:  spriteloom-cli compile " << ShellWord(plan.PathOf(plan.project).string()) << " -o "
            << ShellWord((outDir / defPath.filename()).string());
        for (const std::string& flag : plan.compileFlags) out << " " << ShellWord(flag);
        out << "\n";
    }
    compiler::RebuildCheck check;
    if (!args.noCheck) {
        check = compiler::CheckRebuild(plan, original);
        if (check.rebuilt) out << check.summary << "\n";
    }
    std::cout << (args.quiet ? std::string() : out.str()) << std::flush;
    for (const std::string& w : plan.warnings) diagnostics.Warning(w);
    for (const std::string& n : check.notes) diagnostics.Note(n);
    return 0;
}

int RunExtract(const ExtractArgs& args) {
    const Diagnostics diagnostics("extract", args.file, std::cerr);
    return RunCommand(diagnostics, [&] { return Extract(args, diagnostics); });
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
    extract->add_flag("--png", args->png,
                      "Write the frames as 8-bit indexed PNG (the DEF's whole palette, indices unchanged) instead of BMP");
    extract->add_flag("--anim-json", args->animJson,
                      "Write OUTDIR/NAME.json, the game engine's animation file, with the PNG frames under OUTDIR/NAME/ "
                      "(instead of a .h3l project), and print the command that compiles it back");
    extract->callback([args, &exitCode] { exitCode = RunExtract(*args); });
}

}  // namespace spriteloom::cli
