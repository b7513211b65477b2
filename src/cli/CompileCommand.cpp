/*
 * Declares the `compile` subcommand and turns its command line into a CompileArgs for
 * RunCompileInputs. While CLI11 parses, checks refuse bad text and the raw values land in holders
 * on the heap, which the options and the final callback share. After parsing, the callback
 * converts the setting texts into overrides, then the canvas and its anchor, refuses two
 * combinations the option declarations can't express, and runs the compile. A setting whose flag
 * was not given stays unset in the overrides, so what the input holds stands.
 */
#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "cli/CompileArgs.h"
#include "cli/Commands.h"
#include "compiler/SettingsOverride.h"
#include "model/PathText.h"

namespace spriteloom::cli {

namespace {

// CLI::ExistingDirectory, with the folder's name read as the tool reads paths (PathFromText):
// CLI11's own check takes the bytes for Latin-1 on Windows.
const CLI::Validator kExistingFolder(
    [](std::string& name) -> std::string {
        // With the error_code overload a failed lookup comes back as a status to test instead of
        // an exception. The lookup follows links, so a link to a folder passes. CLI11 takes an
        // empty return as success and any other text as the refusal.
        std::error_code ec;
        const auto status = std::filesystem::status(PathFromText(name), ec);
        if (!std::filesystem::exists(status)) return "Directory does not exist: " + name;
        if (!std::filesystem::is_directory(status)) return "Directory is actually a file: " + name;
        return {};
    },
    "DIR");

// --out-dir DIR: a folder, or a name where one can be made. A link to nothing or a file in its
// place is said as what it is (making the folder would only say that the name exists).
const CLI::Validator kOutputFolder(
    [](std::string& name) -> std::string {
        namespace fs = std::filesystem;
        // Holds the error of the lookup that follows links; the loop test below needs it, so the
        // later lookups report into linkEc instead.
        std::error_code ec;
        const fs::path path = PathFromText(name);
        const auto status = fs::status(path, ec);
        if (fs::is_directory(status)) return {};
        // Tested before the dangling link: a loop is also a link whose target can't be reached,
        // and would otherwise be described as pointing to something that does not exist.
        if (ec == std::errc::too_many_symbolic_link_levels) return "is a loop of links, not a folder: " + name;
        std::error_code linkEc;
        // symlink_status looks at the link itself while `status` is what it leads to, so a link
        // here with nothing behind it is a dangling one.
        if (fs::is_symlink(fs::symlink_status(path, linkEc)) && !fs::exists(status)) {
            const fs::path target = fs::read_symlink(path, linkEc);
            return "is a link to " + target.string() + ", which does not exist, not a folder: " + name;
        }
        if (fs::exists(status)) return "is a file, not a folder: " + name;
        // Nothing has this name yet, which is accepted: CompileInputs::Run makes the folder before
        // it plans the inputs. An empty name also gets this far and is refused in the command's
        // callback.
        return {};
    },
    "DIR");

// A CLI11 check from one of the settings' parsers: "" when the text parses, else `why`.
template <typename Parse>
std::function<std::string(const std::string&)> Takes(Parse parse, std::string why) {
    // The parsed value is used just for its truth and then dropped; the callback parses the same
    // text again to get the value. Both captures are copies, because the check is kept by its
    // option and runs long after this function has returned.
    return [parse, why](const std::string& text) { return parse(text) ? std::string() : why; };
}

// The window's settings as flags, each over what the input holds. Returns what turns the
// parsed texts into args.settings.
std::function<void()> AddSettingFlags(CLI::App& compile, CompileArgs& args) {
    // What the flags write before conversion. encoding starts at -1, outside the accepted 0 to 3,
    // so that "not given" can be told from type 0. The on and off flags are kept apart for the
    // same reason: both false means that neither was given.
    struct Texts {
        std::string defType, border, fixedSize, offsetX, offsetY, mask, monsterType, groupIds, runs;
        int encoding = -1;
        bool shadow = false, noShadow = false, noFixedSize = false, paletteCheck = false, noPaletteCheck = false;
    };
    // CLI11 keeps references to these fields and writes them during the parse, after this function
    // has ended. The returned function holds a share of the object, which keeps it alive for as
    // long as that function is kept.
    auto texts = std::make_shared<Texts>();

    compile.add_option("--encoding", texts->encoding, "\"Type\": the frame encoding type, 0 to 3")
        ->check(CLI::Range(0, 3))
        ->group("Settings");
    compile.add_option("--def-type", texts->defType,
                       "\"Formats\": the DEF type, 40 to 49 in hexadecimal (\"$42\", \"0x42\" or \"42\")")
        ->check(Takes(compiler::ParseDefType, "--def-type takes 40 to 49 (hexadecimal), with or without $ or 0x"))
        ->group("Settings");
    // The option is kept so that its opposite can exclude it. Giving both is a usage error, so the
    // conversion below never sees both true.
    auto* shadow = compile.add_flag("--shadow", texts->shadow, "\"Generate Shadow \" ticked")->group("Settings");
    compile.add_flag("--no-shadow", texts->noShadow, "\"Generate Shadow \" unticked")
        ->excludes(shadow)
        ->group("Settings");
    compile.add_option("--border", texts->border,
                       "\"Create Light border (For Check only)\" ticked, with the check marks of the list on these "
                       "frames: \"all\", \"none\" (unticked) or numbers and ranges such as 1,3-5 (frames counted "
                       "from 1 in list order, separators not counted)")
        ->check(Takes(compiler::ParseFrameSelection, "--border takes all, none, or frame numbers such as 1,3-5"))
        ->group("Settings");
    auto* fixed = compile.add_option("--fixed-size", texts->fixedSize,
                                     "\"Fixed Size:\" ticked with X and Y, as WxH (450x400); the size stands, "
                                     "loading does not replace it by the first frame's")
                      ->check(Takes(compiler::ParseFixedSize, "--fixed-size takes WIDTHxHEIGHT, such as 450x400"))
                      ->group("Settings");
    compile.add_flag("--no-fixed-size", texts->noFixedSize, "\"Fixed Size:\" unticked")
        ->excludes(fixed)
        ->group("Settings");
    // The common end of the two offset descriptions; each puts its own axis in front.
    const std::string offset = "absolute offset from the centre: a whole number, or \"auto\" (unticked, the "
                               "field shows \"Auto\")";
    compile.add_option("--offset-x", texts->offsetX, "\"X:\" ticked with this " + offset)
        ->check(Takes(compiler::ParseOffset, "--offset-x takes a whole number or auto"))
        ->group("Settings");
    compile.add_option("--offset-y", texts->offsetY, "\"Y:\" ticked with this " + offset)
        ->check(Takes(compiler::ParseOffset, "--offset-y takes a whole number or auto"))
        ->group("Settings");
    // No check here: any text is a usable mask, and the empty one has a meaning of its own.
    compile.add_option("--mask", texts->mask, "\"Frame name mask\": frames are named TEXT and two characters of "
                                              "their file names (\"\" for none)")
        ->group("Settings");
    compile.add_option("--monster-type", texts->monsterType,
                       "\"Type of monster\": its item, 0 \"Zealot\", 2 \"Snapshooter\", 3 \"Titan\", 4 \"Ghost\", "
                       "5 \"Writh\", 7 \"Golems\", 8 \"Devil\", 9 \"Edinorog(Unicorn)\", 10 \"Crusaider\", "
                       "12 \"Green Dragon\" (1, 6, 11, 13 \"----------\"), or 14 or \"custom\" (the ids of "
                       "--group-ids)")
        ->check(Takes(compiler::ParseMonsterType, "--monster-type takes an item of 0 to 14, or custom"))
        ->group("Settings");
    compile.add_option("--group-ids", texts->groupIds,
                       "The group ids of \"Custom\", one per group in order (0 to 255, at most 22), such as "
                       "0,1,2,5; selects \"Custom\" unless --monster-type says otherwise")
        ->check(Takes(compiler::ParseGroupIds, "--group-ids takes up to 22 ids of 0 to 255 separated by commas"))
        ->group("Settings");
    auto* check = compile.add_flag("--palette-check", texts->paletteCheck, "\"Check For SolidColor\" ticked")
                      ->group("Settings");
    compile.add_flag("--no-palette-check", texts->noPaletteCheck, "\"Check For SolidColor\" unticked")
        ->excludes(check)
        ->group("Settings");

    compile.add_option("--runs", texts->runs,
                       "How type-1 rows are coded: \"tool\" (the default: runs of indices 0 to 7 only, the tool's "
                       "byte-exact coding) or \"any\" (runs of any index where shorter; the game's engine draws "
                       "both alike, and the DEF is smaller)")
        ->check(Takes(compiler::ParseRuns, "--runs takes any or tool"))
        ->group("Settings");

    // Must run after the parse, when the texts are filled and the counts are known. It refers to
    // `args` without owning it, so the caller has to keep that object alive; AddCompileCommand
    // does so by capturing its shared pointer in the same callback.
    return [&compile, &args, texts] {
        compiler::SettingsOverride& s = args.settings;
        if (!texts->defType.empty()) s.defType = compiler::ParseDefType(texts->defType);
        if (texts->encoding >= 0) s.encoding = texts->encoding;
        // One value from two flags: --shadow gives true, --no-shadow gives false because shadow is
        // still false, and with neither the override stays unset.
        if (texts->shadow || texts->noShadow) s.shadow = texts->shadow;
        // From here on, options that take text are tested by how often they were given, not by
        // whether their text is empty.
        if (compile.count("--border")) s.border = compiler::ParseFrameSelection(texts->border);
        if (compile.count("--fixed-size")) s.fixedSize = compiler::ParseFixedSize(texts->fixedSize);
        // A default FixedSizeSetting stands for the unticked box. It differs from leaving the
        // override unset, which would keep the input's own setting.
        if (texts->noFixedSize) s.fixedSize = compiler::FixedSizeSetting{};
        if (compile.count("--offset-x")) s.offsetX = compiler::ParseOffset(texts->offsetX);
        if (compile.count("--offset-y")) s.offsetY = compiler::ParseOffset(texts->offsetY);
        // `--mask ""` counts as given and sets an empty mask; a test for empty text would take it
        // for no flag and keep the input's mask.
        if (compile.count("--mask")) s.mask = texts->mask;
        if (compile.count("--monster-type")) s.monsterType = compiler::ParseMonsterType(texts->monsterType);
        if (compile.count("--group-ids")) s.groupIds = compiler::ParseGroupIds(texts->groupIds);
        if (texts->paletteCheck || texts->noPaletteCheck) s.paletteCheck = texts->paletteCheck;
        if (compile.count("--runs")) s.anyRuns = compiler::ParseRuns(texts->runs);
    };
}

}  // namespace

// Only registers the command; the compile itself runs from the callback during the application's
// parse. `exitCode` is held by reference and must outlive that parse.
void AddCompileCommand(CLI::App& app, int& exitCode) {
    // On the heap because the options bind to its fields and the callback reads them after this
    // function has returned.
    auto args = std::make_shared<CompileArgs>();
    CLI::App* compile = app.add_subcommand(
        "compile",
        "Compile DEF files: each INPUT is a .h3l project (loaded as \"Load DefList\" loads it), the game "
        "engine's animation file (.json) or a folder of frames, compiled as \"Create Def File\" does. All "
        "inputs' frames are encoded on one pool of threads; each DEF is written when its input is done, and an "
        "input that fails does not stop the others.");
    // Being required, the list has at least one entry when the callback runs; CompileInputs::Run
    // takes the first without testing for an empty list.
    compile
        ->add_option("inputs", args->inputs,
                     "The inputs: .h3l projects; animation files (.json: their frames and group ids, every other "
                     "setting the window's start values); folders of BMP and PNG frames in natural order (walk2 "
                     "before walk10) whose subfolders, when they hold frames, are the groups (a subfolder named with a "
                     "number first, such as 05-attack, gives its group that id)")
        ->required();
    auto* output = compile->add_option(
        "-o,--output", args->output,
        "The DEF file of the one input (default: Temp.def beside a project, NAME.def beside an animation "
        "file or a folder)");
    // Excludes -o because the two name the destination in different ways, and CompileInputs::Run
    // would use -o and ignore the folder if both were set.
    compile
        ->add_option("--out-dir", args->outDir, "Write each input's DEF as DIR/NAME.def (NAME: the project's, "
                                                "animation file's or folder's name); DIR is made when missing")
        ->excludes(output)
        ->check(kOutputFolder);
    // The check covers just the folder. That the flag suits projects alone is decided input by
    // input when each is planned, so a folder of frames given with it fails there, with status 1,
    // and not as a usage error.
    compile->add_option("--bmp-folder", args->bmpFolder,
                        "Look for every frame of a project in this folder instead of the folders the project names")
        ->check(kExistingFolder);
    compile->add_flag("--old-format", args->oldFormat, "The projects are of the old kind: frame lines only, no header");
    compile->add_flag("--yes", args->yes,
                      "Answer OK when the palette check asks whether to go on (default: Cancel, nothing written)");
    compile->add_flag("--nearest", args->nearest,
                      "Put true-colour pixels whose colour the DEF's palette lacks on the nearest colour of entries "
                      "8 to 255, and say how many (default: such a frame is refused)");
    // The range includes 0 so that the default can also be typed out.
    compile
        ->add_option("--alpha-threshold", args->alphaThreshold,
                     "Soft edges: a partly transparent pixel of a true-colour frame that is not black (a shadow) "
                     "becomes transparent below alpha N and opaque from N on, and the run says how many (1 to 255; "
                     "default 0: such a frame is refused)")
        ->check(CLI::Range(0, 255));
    compile->add_flag("--deps", args->deps,
                      "Beside each DEF, OUT.def.d: a make rule naming the input and every frame it is made from "
                      "(for make's -include, and ninja's depfile = $out.d)");
    compile->add_flag("--json", args->json,
                      "Print one JSON report on stdout instead of the summaries: per input its output, ok or the "
                      "error, size, groups, warnings");
    compile->add_flag("--quiet", args->quiet, "No summary and no progress bar (failures and notices still go to stderr)");
    compile->add_option("--jobs", args->jobs, "Threads that read and encode frames (0: four, fewer on fewer processors or for very large frames)")
        ->check(CLI::Range(0, 1024));
    // Kept as text outside CompileArgs, since the anchor is a field of the parsed canvas and can't
    // be stored until that canvas exists.
    auto canvasText = std::make_shared<std::string>();
    auto anchorText = std::make_shared<std::string>();
    auto* canvas = compile
                       ->add_option("--canvas", *canvasText,
                                    "Put every frame on one transparent canvas before the compile: WxH (such as "
                                    "64x80), or \"largest\" for the largest width and height among the frames; a "
                                    "frame larger than WxH is refused, naming it")
                       ->check(Takes(model::ParseFrameCanvas, "--canvas takes WIDTHxHEIGHT, such as 64x80, or largest"));
    // Needs --canvas, so an anchor given alone is a usage error and is not silently dropped.
    compile
        ->add_option("--anchor", *anchorText,
                     "Where a frame goes on the --canvas: bottom-center (the default: creatures stand on the bottom "
                     "edge), center or top-left")
        ->check(Takes(model::ParseCanvasAnchor, "--anchor takes bottom-center, center or top-left"))
        ->needs(canvas);
    // Registers the setting flags now and keeps the conversion for the callback.
    const std::function<void()> settings = AddSettingFlags(*compile, *args);
    // CLI11 calls this once the subcommand's options have been parsed and checked. The shared
    // pointers are captured by value, which keeps the options' storage alive; `compile` is a plain
    // pointer to a subcommand the application owns.
    compile->callback([args, settings, canvasText, anchorText, compile, &exitCode] {
        settings();
        // An empty outDir means "not given" to CompileInputs::Run, so `--out-dir ""` would
        // otherwise write each DEF to its default place without a word.
        if (compile->count("--out-dir") > 0 && args->outDir.empty())
            throw CLI::ValidationError("--out-dir", "is empty: name a folder (. for this one)");
        // The canvas comes first because the anchor is written into it. For `--canvas 64x80
        // --anchor center`, the first parse makes a 64 by 80 canvas and the second replaces its
        // anchor; without --anchor the one from the first parse stays. Dereferencing the results
        // relies on the option checks, which have already parsed the same texts.
        if (!canvasText->empty()) {
            args->canvas = model::ParseFrameCanvas(*canvasText);
            if (!anchorText->empty()) args->canvas->anchor = *model::ParseCanvasAnchor(*anchorText);
        }
        // Depends on the number of inputs, which an exclusion between options can't express.
        // Thrown here, `a.h3l b.h3l -o x.def` is a usage error before any input is looked at.
        if (!args->output.empty() && args->inputs.size() > 1)
            throw CLI::ValidationError("-o", "names the DEF of one input; with several, --out-dir DIR writes DIR/NAME.def");
        // A failed input is reported through the status and not by an exception: 1 when at least
        // one input failed, even if the others were written.
        exitCode = RunCompileInputs(*args);
    });
}

}  // namespace spriteloom::cli
