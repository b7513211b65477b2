#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "model/TerminalText.h"
#include "compiler/DefReader.h"
#include "model/PathText.h"
#include "model/Settings.h"
#include "projects/AnimationJsonNames.h"

namespace spriteloom::cli {

namespace {

struct InfoArgs {
    std::string file;
    bool json = false;
};

std::string Hex2(unsigned v) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", v & 0xFFu);
    return text;
}

std::string ColourText(const compiler::DefFile& def, std::size_t i) {
    return Hex2(def.paletteRgb[3 * i]) + Hex2(def.paletteRgb[3 * i + 1]) + Hex2(def.paletteRgb[3 * i + 2]);
}

std::size_t DistinctColours(const compiler::DefFile& def) {
    std::set<std::string> colours;
    for (std::size_t i = 0; i < 256; ++i) colours.insert(ColourText(def, i));
    return colours.size();
}

// The caption of the "Formats" item that writes this DEF type, or "" for a type the tool does
// not write.
std::string DefTypeCaption(std::uint32_t defType) {
    const int item = model::FormatsItemOf(defType);
    if (item < 0) return "";
    return model::Settings().defType.items[static_cast<std::size_t>(item)];
}

// A JSON string: the format's own escapes, not the terminal's (TerminalText), since a script
// reads it back. Frame names are single-byte text, so their bytes of 0x80 and up are written as
// the code points of the same value (\u0080 to \u00ff), which keeps them apart and exact; a path
// is passed through as the file system has it.
std::string JsonString(const std::string& text, bool bytesAsCodePoints) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || (bytesAsCodePoints && c >= 0x80)) {
            out += "\\u00" + Hex2(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void PrintText(std::ostream& out, const std::string& path, const compiler::DefFile& def) {
    const std::string caption = DefTypeCaption(def.defType);
    out << "File:       " << model::TerminalText(path) << "\n";
    out << "Size:       " << def.fileSize << " bytes\n";
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(def.defType));
    out << "DEF type:   " << hex << " (" << def.defType << ")";
    if (!caption.empty()) out << ", \"" << caption << "\"";
    out << "\n";
    out << "Frame size: " << def.width << " x " << def.height << "\n";
    out << "Palette:    256 entries, " << DistinctColours(def) << " distinct colours; entries 0 to 7:";
    for (std::size_t i = 0; i < 8; ++i) out << " #" << ColourText(def, i);
    out << "\n";
    const std::size_t frames = def.FrameCount();
    out << "Groups:     " << def.groups.size() << ", " << frames << (frames == 1 ? " frame" : " frames") << " in all\n";
    for (std::size_t g = 0; g < def.groups.size(); ++g) {
        const compiler::DefGroup& group = def.groups[g];
        out << "\nGroup " << g + 1 << ": id " << group.id << ", " << group.frames.size()
            << (group.frames.size() == 1 ? " frame" : " frames") << "\n";
        char line[256];
        std::snprintf(line, sizeof line, "  %5s  %-16s %10s %4s %13s %13s %15s %8s\n", "frame", "name", "offset",
                      "type", "full size", "stored size", "margins", "record");
        out << line;
        for (std::size_t f = 0; f < group.frames.size(); ++f) {
            const compiler::DefFrame& frame = group.frames[f];
            const encoders::FrameRecordHead& h = frame.head;
            const std::string full = std::to_string(h.fullWidth) + " x " + std::to_string(h.fullHeight);
            const std::string stored = std::to_string(h.width) + " x " + std::to_string(h.height);
            const std::string margins = std::to_string(h.leftMargin) + ", " + std::to_string(h.topMargin);
            std::snprintf(line, sizeof line, "  %5zu  %-16s %10u %4u %13s %13s %15s %8u\n", f + 1,
                          model::TerminalText(frame.name, model::TerminalBytes::SingleByte).c_str(), static_cast<unsigned>(frame.offset),
                          static_cast<unsigned>(h.encodingType), full.c_str(), stored.c_str(), margins.c_str(),
                          static_cast<unsigned>(frame.recordSize));
            out << line;
        }
    }
}

void PrintJson(std::ostream& out, const std::string& path, const compiler::DefFile& def) {
    out << "{\n";
    // JSON is UTF-8: a path's bytes that are not become U+FFFD, and its bytes follow in hex.
    out << "  \"file\": " << JsonString(projects::Utf8WithReplacements(path), false) << ",\n";
    if (!projects::IsUtf8(path)) {
        out << "  \"fileBytes\": \"";
        for (unsigned char c : path) out << Hex2(c);
        out << "\",\n";
    }
    out << "  \"size\": " << def.fileSize << ",\n";
    out << "  \"defType\": " << def.defType << ",\n";
    out << "  \"defTypeCaption\": " << JsonString(DefTypeCaption(def.defType), false) << ",\n";
    out << "  \"width\": " << def.width << ",\n";
    out << "  \"height\": " << def.height << ",\n";
    out << "  \"palette\": {\n    \"distinctColours\": " << DistinctColours(def) << ",\n    \"entries\": [";
    for (std::size_t i = 0; i < 256; ++i) out << (i % 8 == 0 ? "\n      " : " ") << "\"#" << ColourText(def, i) << "\"" << (i < 255 ? "," : "");
    out << "\n    ]\n  },\n";
    out << "  \"groupCount\": " << def.groups.size() << ",\n";
    out << "  \"frameCount\": " << def.FrameCount() << ",\n";
    out << "  \"groups\": [";
    for (std::size_t g = 0; g < def.groups.size(); ++g) {
        const compiler::DefGroup& group = def.groups[g];
        out << (g ? "," : "") << "\n    {\"id\": " << group.id << ", \"frameCount\": " << group.frames.size()
            << ", \"frames\": [";
        for (std::size_t f = 0; f < group.frames.size(); ++f) {
            const compiler::DefFrame& frame = group.frames[f];
            const encoders::FrameRecordHead& h = frame.head;
            out << (f ? "," : "") << "\n      {\"name\": " << JsonString(frame.name, true)
                << ", \"offset\": " << frame.offset << ", \"encoding\": " << h.encodingType
                << ", \"fullWidth\": " << h.fullWidth << ", \"fullHeight\": " << h.fullHeight
                << ", \"width\": " << h.width << ", \"height\": " << h.height << ", \"leftMargin\": " << h.leftMargin
                << ", \"topMargin\": " << h.topMargin << ", \"dataSize\": " << h.dataSize
                << ", \"recordSize\": " << frame.recordSize << "}";
        }
        out << (group.frames.empty() ? "" : "\n    ") << "]}";
    }
    out << (def.groups.empty() ? "" : "\n  ") << "]\n}\n";
}

int RunInfo(const InfoArgs& args) {
    const Diagnostics diagnostics("info", args.file, std::cerr);
    return RunCommand(diagnostics, [&args] {
        // The heads only, each record checked once without making its pixels: memory stays
        // small whatever the file holds.
        const compiler::DefFile def = compiler::ReadDefFile(PathFromText(args.file));
        if (args.json)
            PrintJson(std::cout, args.file, def);
        else
            PrintText(std::cout, args.file, def);
        std::cout << std::flush;
        return 0;
    });
}

}  // namespace

void AddInfoCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<InfoArgs>();
    CLI::App* info = app.add_subcommand(
        "info", "Shows what a DEF file holds: type, size, palette, every group with its id and frames");
    info->add_option("FILE", args->file, "The DEF file to read")->required();
    info->add_flag("--json", args->json, "Print the same as one JSON document");
    info->callback([args, &exitCode] { exitCode = RunInfo(*args); });
}

}  // namespace spriteloom::cli
