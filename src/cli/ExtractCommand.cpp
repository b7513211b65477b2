// `extract`: takes a DEF file apart into one BMP per frame and a project (.h3l) that compiles
// them back into the same DEF. What is written is planned in the core (compiler/ExtractPlan),
// written there (compiler/ExtractWriter) and checked there (compiler/ExtractCheck); this command
// parses, calls them and prints.
#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ProcessStart.h"
#include "compiler/ExtractAseprite.h"
#include "compiler/DefReader.h"
#include "model/PathText.h"
#include "compiler/ExtractCheck.h"
#include "compiler/ExtractPlan.h"
#include "compiler/ExtractWriter.h"
#include "model/TerminalText.h"

namespace spriteloom::cli {

namespace {

namespace fs = std::filesystem;

// The parser fills these fields before RunExtract reads them; an option that is not given leaves
// its default here.
struct ExtractArgs {
    std::string file;
    std::string outDir;
    bool force = false;
    bool noCheck = false;
    bool quiet = false;
    bool png = false;
    bool animJson = false;
    bool aseprite = false;
    // Taken from the core's own limits, so the command and the planner share one default.
    std::uint64_t maxOutput = compiler::ExtractLimits{}.maxPictureBytes;
};

// "1073741824", "500M", "2G", "64KiB": bytes, or a number of KiB, MiB, GiB or TiB.
std::optional<std::uint64_t> ParseSize(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    // At most 15 digits keeps the number below 10^15, so stoull cannot overflow. Text that starts
    // with a sign, a space or a letter has no leading digits and is refused here.
    if (digits == 0 || digits > 15) return std::nullopt;
    const std::uint64_t number = std::stoull(text.substr(0, digits));
    std::string unit = text.substr(digits);
    for (char& c : unit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Both spellings shrink to the bare letter: "KiB" and "KB" end as "K". A lone "B" is kept by
    // the size test below and means bytes. Units are always powers of 1024, so 500MB equals 500M,
    // 524288000 bytes.
    if (unit.ends_with("IB")) unit.erase(unit.size() - 2);
    else if (unit.size() > 1 && unit.ends_with("B")) unit.pop_back();
    const std::string units = "KMGT";
    int shift = 0;
    // The letter's place in "KMGT" gives the shift: K is 10, M 20, G 30 and T 40, so 2G is 2 <<
    // 30, or 2147483648. Anything else, such as the ".5G" left over from "1.5G", is refused.
    if (unit.empty() || unit == "B") shift = 0;
    else if (unit.size() == 1 && units.find(unit[0]) != std::string::npos) shift = 10 * (1 + static_cast<int>(units.find(unit[0])));
    else return std::nullopt;
    // Refuses a number whose high bits the shift would push out: for T the largest is 16777215.
    if (shift > 0 && number > (UINT64_MAX >> shift)) return std::nullopt;
    return number << shift;
}

// Plans, writes, then checks, in that order, since the check works on files that must already be
// written. Any step may throw; RunExtract's RunCommand turns that into a message and status 1.
int Extract(const ExtractArgs& args, const Diagnostics& diagnostics) {
    const fs::path defPath = PathFromText(args.file);
    const fs::path outDir = AbsolutePath(args.outDir);
    // The index and the records' checks; the pictures are decoded one at a time as they are
    // written.
    compiler::DefReader def(defPath);
    compiler::ExtractForm form;
    // The animation file goes with PNG frames, so --anim-json selects them even without --png.
    if (args.png || args.animJson) form.pictures = compiler::ExtractPictures::Png;
    if (args.animJson) form.project = compiler::ExtractProject::AnimationJson;
    if (args.aseprite) form.project = compiler::ExtractProject::Aseprite;
    // The size limit goes in with the plan, ahead of WriteExtract, so a DEF refused here has had
    // nothing written for it.
    const compiler::ExtractPlan plan = compiler::PlanExtract(def, defPath, outDir, form, {args.maxOutput});
    compiler::WriteExtract(plan, def, args.force);

    // The summary is gathered here and printed only at the end, so a failure in the check leaves
    // no report of success on standard output.
    std::ostringstream out;
    out << "Extracted " << plan.frames << (plan.frames == 1 ? " frame" : " frames") << " of "
        << model::TerminalText(defPath.string()) << " into " << model::TerminalText(outDir.string()) << "\n";
    const char* kind = form.pictures == compiler::ExtractPictures::Png ? " PNG file" : " BMP file";
    // The Aseprite form puts all frames into the project file, so there are no separate pictures
    // to count.
    if (form.project != compiler::ExtractProject::Aseprite)
        out << "  pictures: " << plan.pictures.size() << kind << (plan.pictures.size() == 1 ? "\n" : "s\n");
    out << "  project:  " << model::TerminalText(plan.PathOf(plan.project.relative).string()) << "\n";
    if (!plan.compileFlags.empty()) {
        // The animation file holds the frames and ids; the command gives it the rest.
        std::string command = "spriteloom-cli compile " + CommandWord(plan.PathOf(plan.project.relative).string()) +
                              " -o " + CommandWord(compiler::RebuildOutput(defPath, outDir).string());
        for (const std::string& flag : plan.compileFlags) command += " " + CommandWord(flag);
        out << "  rebuild:  " << model::TerminalText(command) << "\n";
    }
    // Names Windows cannot hold, made safe, on every system.
    for (const compiler::ExtractPlan::RenamedFrame& r : plan.renamed)
        if (r.portable)
            out << "  renamed:  Group " << r.group + 1 << ", frame " << r.frame + 1 << " \""
                << model::TerminalText(r.name) << "\" as " << model::TerminalText(r.relative) << "\n";
    // With --no-check this stays as constructed, and the loop over its notes below still runs on
    // it.
    compiler::RebuildCheck check;
    if (!args.noCheck) {
        check = compiler::CheckRebuild(plan);
        if (check.rebuilt) out << model::TerminalText(check.summary) << "\n";
    }
    // Standard output is flushed before the warnings, so the summary comes first when both streams
    // go to one terminal. --quiet empties only the summary; warnings and notes are still printed,
    // and neither changes the status of 0.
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
    // Parsing happens after this function has returned, while the options write into these fields
    // by reference. The copies of the pointer held by the callbacks keep them alive until then;
    // exitCode is held by plain reference, so the caller must keep it alive through the parse.
    auto args = std::make_shared<ExtractArgs>();
    CLI::App* extract = app.add_subcommand(
        "extract",
        "Takes a DEF file apart: one picture per frame (BMP, or PNG with --png) and a project (.h3l, or the game "
        "engine's animation file with --anim-json) that compiles them back into the DEF");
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
    // The excluded options are looked up by name at this point, so --anim-json and --png must be
    // added before this one.
    extract
        ->add_flag("--aseprite", args->aseprite,
                   "Write the whole DEF as one layered animation file, OUTDIR/NAME.aseprite (a tag per group, named "
                   "by the animation), and print the command that compiles it back")
        ->excludes("--anim-json")
        ->excludes("--png");
    extract
        ->add_option_function<std::string>(
            "--max-output",
            [args](const std::string& text) {
                // A bad size throws during parsing, so the extract callback does not run and the
                // default limit is not silently used instead.
                const std::optional<std::uint64_t> size = ParseSize(text);
                if (!size) throw CLI::ValidationError("--max-output", "a size such as 1073741824, 500M or 2G: " + text);
                args->maxOutput = *size;
            },
            "The most that the pictures may take together (default 1G); extract refuses a DEF whose "
            "pictures would take more")
        ->type_name("SIZE");
    extract->callback([args, &exitCode] { exitCode = RunExtract(*args); });
}

}  // namespace spriteloom::cli
