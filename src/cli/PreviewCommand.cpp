// `preview`: one group of a DEF file as an animated GIF, drawn as the game draws it (the
// shadows translucent over the background). The frames, the drawing and the GIF are made in the
// core (compiler/SpritePreview, compiler/PreviewGif); this command parses, writes and prints.
#include <CLI/CLI.hpp>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <system_error>

#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "compiler/PreviewGif.h"
#include "compiler/SpritePreview.h"
#include "imaging/LodArchive.h"
#include "imaging/PaletteCycling.h"
#include "imaging/Playback.h"
#include "imaging/PlayerColours.h"
#include "model/FileIo.h"
#include "model/PathText.h"
#include "model/ToolError.h"

namespace spriteloom::cli {

namespace {

namespace fs = std::filesystem;

struct PreviewArgs {
    std::string file;
    int group = 1;
    std::string output;
    int fps = imaging::Playback::kDefaultFps;
    bool once = false;
    int zoom = 1;
    std::string background = "checkerboard";
    bool outline = false;
    std::string gameData;  // the game's Data folder, a .lod archive or a palette file
    int player = 0;        // 0: the DEF's own colours
    std::string cycle;     // empty: no cycling; "auto": the ranges the DEF's name picks
};

// The cycling ranges `--cycle` asks for: by name, or for "auto" those the DEF's file name picks.
imaging::CycleSet CycleSetOf(const std::string& cycle, const std::string& defFile) {
    if (cycle != "auto") return *imaging::CycleSetNamed(cycle);
    const imaging::CycleSet set = imaging::CycleSetOfDefName(PathFromText(defFile).filename().string());
    if (set == imaging::CycleSet::None)
        throw ToolError("The DEF's name does not tell which palette entries cycle (the game's water, lava and river DEFs "
                        "are WATRTL, LAVATL, CLRRVR, MUDRVR and LAVRVR): name them with --cycle=water, lava, "
                        "clear-river, mud-river or lava-river",
                        defFile);
    return set;
}

// "checkerboard", or a colour as RRGGBB (a leading # allowed); nothing for any other text.
std::optional<imaging::GameBackground> ParseBackground(const std::string& text) {
    imaging::GameBackground background;
    // A GameBackground as constructed stands for the checkerboard; a colour needs its kind set
    // below.
    if (text == "checkerboard") return background;
    std::string hex = text;
    if (!hex.empty() && hex.front() == '#') hex.erase(0, 1);
    if (hex.size() != 6) return std::nullopt;
    // Checked digit by digit because stoul would also take a sign, leading spaces or 0x: "+12345"
    // and "0x12AB" both have six characters and would get past the length test.
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    background.kind = imaging::GameBackground::Kind::Colour;
    // The six digits fill the lower 24 bits and the top byte is FF, fully opaque: "#FF8000" gives
    // 0xFFFF8000.
    background.colour = 0xFF000000u | static_cast<imaging::Argb>(std::stoul(hex, nullptr, 16));
    return background;
}

// The GIF never takes the place of the DEF it is made from.
void CheckOutputIsNotTheDef(const fs::path& output, const fs::path& def) {
    std::error_code ec;
    // equivalent compares the files themselves and not the spelling of their paths, so a symbolic
    // link, a hard link or a path through .. that leads to the DEF is caught. An output that does
    // not exist yet cannot be the DEF.
    if (fs::exists(output, ec) && fs::equivalent(output, def, ec))
        throw ToolError("The GIF would replace the DEF it is made from; give it another name", output.string());
}

// Nor the game's data it takes the players' colours from: the palette file or archive given, or
// a file of the Data folder given (and of a Data folder in it), links and hard links followed.
void CheckOutputIsNotGameData(const fs::path& output, const fs::path& place) {
    std::error_code ec;
    if (!fs::exists(output, ec)) return;
    auto against = [&](const fs::path& file) {
        std::error_code same;
        if (fs::equivalent(output, file, same))
            throw ToolError("The GIF would replace the game's file it takes the players' colours from (" +
                                file.string() + "); give it another name",
                            output.string());
    };
    if (!fs::is_directory(place, ec)) return against(place);
    // In a folder the colours come from a PLAYERS.PAL or a .lod archive (any case).
    auto gameFile = [](const fs::path& file) {
        std::string name = file.filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name == "players.pal" || imaging::IsLodFileName(file);
    };
    for (fs::directory_iterator it(place, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_directory(kind)) {
            std::error_code inner;
            for (fs::directory_iterator d(it->path(), inner), dend; !inner && d != dend; d.increment(inner))
                if (gameFile(d->path())) against(d->path());
        } else if (gameFile(it->path())) {
            against(it->path());
        }
    }
}

// The GIF's folder is not made: a name of a folder that is not there is refused as such.
void CheckOutputFolder(const fs::path& output) {
    std::error_code ec;
    if (!fs::is_directory(output.parent_path(), ec))
        throw ToolError("The folder of the GIF file does not exist", output.parent_path().string());
}

int Preview(const PreviewArgs& args) {
    const fs::path output = AbsolutePath(args.output);
    const compiler::DefPreview def(PathFromText(args.file));
    CheckOutputFolder(output);
    const compiler::PreviewSprite& sprite = def.sprite();
    if (args.group < 1 || static_cast<std::size_t>(args.group) > sprite.groups.size()) {
        throw ToolError("There is no group " + std::to_string(args.group) + ": the DEF has " +
                            std::to_string(sprite.groups.size()) + (sprite.groups.size() == 1 ? " group" : " groups") +
                            ", counted from 1",
                        args.file);
    }
    CheckOutputIsNotTheDef(output, PathFromText(args.file));
    const std::size_t g = static_cast<std::size_t>(args.group - 1);
    // The heads first: the view area is checked before any frame is decoded, and the frames are
    // decoded and the GIF written one frame at a time.
    const std::vector<compiler::PreviewFrame> frames = def.GroupHeads(g);
    compiler::PreviewLook look;
    look.background = *ParseBackground(args.background);
    look.drawing.selectionOutline = args.outline;
    if (args.player != 0) {
        if (args.gameData.empty())
            throw ToolError("--player needs the game's colours: give --game-data. " + std::string(imaging::PlayersPaletteHint));
        const imaging::PlayersPalette players = imaging::LoadPlayersPalette(PathFromText(args.gameData));
        CheckOutputIsNotGameData(output, PathFromText(args.gameData));
        look.drawing.playerColours = imaging::ColoursOfPlayer(players.colours, args.player);
    }
    imaging::CycleSet cycle = imaging::CycleSet::None;
    if (!args.cycle.empty()) {
        cycle = CycleSetOf(args.cycle, args.file);
        const auto ranges = imaging::RangesOf(cycle);
        look.drawing.cycleRanges.assign(ranges.begin(), ranges.end());
    }
    compiler::CheckViewArea(compiler::ViewAreaOf(frames));
    AtomicFileWriter writer(output);
    std::uint64_t written = 0;
    compiler::WriteGroupGif(def, g, look, args.fps, !args.once, args.zoom, [&](std::span<const std::uint8_t> part) {
        writer.Write(part);
        written += part.size();
    });
    writer.Commit();

    const compiler::PreviewGroup& group = sprite.groups[g];
    const compiler::ViewArea area = compiler::ViewAreaOf(frames);
    std::ostringstream out;
    out << "Wrote " << output.string() << ": group " << args.group << " (id " << group.id
        << (group.name.empty() ? "" : ", " + group.name) << "), " << frames.size()
        << (frames.size() == 1 ? " frame" : " frames") << " of " << area.width * args.zoom << " x "
        << area.height * args.zoom << ", " << args.fps << " fps, " << (args.once ? "played once" : "looping");
    if (args.player != 0) out << ", player " << args.player << "'s colours";
    if (cycle != imaging::CycleSet::None)
        out << ", " << imaging::FactsOf(cycle).name << " cycling ("
            << imaging::FramesByTick(static_cast<int>(frames.size()), args.fps, !args.once,
                                     imaging::CyclePeriod(look.drawing.cycleRanges))
                   .size()
            << " GIF frames, one every " << imaging::CycleTick.count() << " ms)";
    out << ", " << written << " bytes\n";
    std::cout << out.str() << std::flush;
    return 0;
}

int RunPreview(const PreviewArgs& args) {
    const Diagnostics diagnostics("preview", args.file, std::cerr);
    return RunCommand(diagnostics, [&] { return Preview(args); });
}

}  // namespace

void AddPreviewCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<PreviewArgs>();
    CLI::App* preview = app.add_subcommand(
        "preview", "Writes one group of a DEF file as an animated GIF, drawn as the game draws it");
    preview->add_option("FILE", args->file, "The DEF file to read")->required();
    preview->add_option("--group", args->group, "The group to show, counted from 1 as info counts them")
        ->capture_default_str();
    preview->add_option("-o,--output", args->output, "The GIF file to write")->required();
    preview->add_option("--fps", args->fps, "Frames per second")
        ->check(CLI::Range(imaging::Playback::kMinFps, imaging::Playback::kMaxFps))
        ->capture_default_str();
    preview->add_flag("--once", args->once, "Play the animation once instead of looping");
    preview->add_option("--zoom", args->zoom, "Each pixel as a square of this size")
        ->check(CLI::Range(1, 8))
        ->capture_default_str();
    preview->add_option("--background", args->background, "What lies behind the frames: checkerboard, or a colour RRGGBB")
        ->check([](const std::string& text) {
            return ParseBackground(text) ? std::string()
                                         : "'" + text + "' is neither checkerboard nor a colour RRGGBB";
        })
        ->capture_default_str();
    preview->add_flag("--outline", args->outline,
                      "Show the selection outline (index 5) in yellow; without it, it is transparent as in play");
    CLI::Option* gameData =
        preview->add_option("--game-data", args->gameData,
                            "Where the players' colours are: the game's Data folder, a .lod archive holding PLAYERS.PAL, "
                            "or a 768-byte palette file");
    preview->add_option("--player", args->player, "Draw palette entries 224-255 in this player's colours (1 to 8)")
        ->check(CLI::Range(1, imaging::PlayerCount));
    gameData->needs("--player");
    preview->add_flag("--cycle{auto}", args->cycle,
                      "Cycle the palette as the game animates water, lava and rivers, one GIF frame per 180 ms tick: "
                      "the ranges the DEF's name picks, or --cycle=water, lava, clear-river, mud-river, lava-river, none")
        ->check([](const std::string& text) {
            return text == "auto" || imaging::CycleSetNamed(text)
                       ? std::string()
                       : "'" + text + "' is not water, lava, clear-river, mud-river, lava-river or none";
        });
    preview->callback([args, &exitCode] { exitCode = RunPreview(*args); });
}

}  // namespace spriteloom::cli
