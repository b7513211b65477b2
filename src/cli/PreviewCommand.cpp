// `preview`: one group of a DEF file as an animated GIF, drawn as the game draws it (the
// shadows translucent over the background). The frames, the drawing and the GIF are made in the
// core (compiler/SpritePreview, compiler/PreviewGif); this command parses, writes and prints.
#include <CLI/CLI.hpp>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "compiler/PreviewGif.h"
#include "compiler/SpritePreview.h"
#include "imaging/Playback.h"
#include "model/FileIo.h"
#include "model/PathText.h"
#include "model/ToolError.h"

namespace spriteloom::cli {

namespace {

namespace fs = std::filesystem;

// For the options with capture_default_str, the initialisers here are also the defaults that the
// help shows, since it reads them when the options are added.
struct PreviewArgs {
    std::string file;
    int group = 1;
    std::string output;
    int fps = imaging::Playback::kDefaultFps;
    bool once = false;
    int zoom = 1;
    std::string background = "checkerboard";
    bool outline = false;
};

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

// The group test, the output test and the making of the GIF all come before WriteFileAtomically,
// so a request that fails in one of them leaves an existing output file as it was. The report is
// printed once the file is written.
int Preview(const PreviewArgs& args) {
    const fs::path output = AbsolutePath(args.output);
    const compiler::DefPreview def(PathFromText(args.file));
    const compiler::PreviewSprite& sprite = def.sprite();
    // The test against 1 comes first so that the cast sees no negative number. With 3 groups, 1 to
    // 3 pass and become the indices 0 to 2.
    if (args.group < 1 || static_cast<std::size_t>(args.group) > sprite.groups.size()) {
        throw ToolError("There is no group " + std::to_string(args.group) + ": the DEF has " +
                            std::to_string(sprite.groups.size()) + (sprite.groups.size() == 1 ? " group" : " groups") +
                            ", counted from 1",
                        args.file);
    }
    CheckOutputIsNotTheDef(output, PathFromText(args.file));
    const std::size_t g = static_cast<std::size_t>(args.group - 1);
    const std::vector<compiler::PreviewFrame> frames = def.GroupFrames(g);
    compiler::PreviewLook look;
    // Dereferenced without a test because the check on --background has already turned away text
    // that ParseBackground rejects. Other code that fills PreviewArgs has to keep to that.
    look.background = *ParseBackground(args.background);
    look.drawing.selectionOutline = args.outline;
    const std::vector<std::uint8_t> gif = compiler::GroupGif(frames, look, args.fps, !args.once, args.zoom);
    WriteFileAtomically(output, gif);

    const compiler::PreviewGroup& group = sprite.groups[g];
    // The size reported is this area times the zoom: 100 x 80 at --zoom 3 is printed as 300 x 240.
    const compiler::ViewArea area = compiler::ViewAreaOf(frames);
    std::ostringstream out;
    out << "Wrote " << output.string() << ": group " << args.group << " (id " << group.id
        << (group.name.empty() ? "" : ", " + group.name) << "), " << frames.size()
        << (frames.size() == 1 ? " frame" : " frames") << " of " << area.width * args.zoom << " x "
        << area.height * args.zoom << ", " << args.fps << " fps, " << (args.once ? "played once" : "looping") << ", "
        << gif.size() << " bytes\n";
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
    // There is no range check here, since the number of groups is known only after the DEF is
    // read; Preview tests it.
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
            // CLI11 takes an empty string from a check as passed and a non-empty one as the error
            // message.
            return ParseBackground(text) ? std::string()
                                         : "'" + text + "' is neither checkerboard nor a colour RRGGBB";
        })
        ->capture_default_str();
    preview->add_flag("--outline", args->outline,
                      "Show the selection outline (index 5) in yellow; without it, it is transparent as in play");
    // CLI11 calls this once the options are stored, when this function's own pointer is gone; the
    // captured copy keeps the struct alive.
    preview->callback([args, &exitCode] { exitCode = RunPreview(*args); });
}

}  // namespace spriteloom::cli
