#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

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

// The palette is one run of bytes, three to an entry, so entry 5 is made of bytes 15, 16 and 17.
// There is no range check here; the callers stay within 0 to 255.
std::string ColourText(const compiler::DefFile& def, std::size_t i) {
    return Hex2(def.paletteRgb[3 * i]) + Hex2(def.paletteRgb[3 * i + 1]) + Hex2(def.paletteRgb[3 * i + 2]);
}

// Entries count as the same when all three bytes match, so a palette of 256 equal entries gives 1.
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
    // Read as unsigned, since a plain char may be negative: byte 0xE9 would then compare as below
    // 0x20 and be escaped even in a path.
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

// The output is made in one string and written at once: a DEF of thousands of frames prints a
// line, or a JSON object, for each.
template <class Integer>
void Append(std::string& out, Integer v) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}
// `text` in `width` columns as printf's %Ns puts it (right-aligned; with `left`, %-Ns), never cut.
void AppendField(std::string& out, std::string_view text, std::size_t width, bool left = false) {
    const std::size_t pad = text.size() < width ? width - text.size() : 0;
    if (!left) out.append(pad, ' ');
    out.append(text);
    if (left) out.append(pad, ' ');
}
std::string NumberText(std::uint64_t v) {
    std::string out;
    Append(out, v);
    return out;
}
// "W x H", "L, T".
std::string PairText(std::int64_t a, const char* between, std::int64_t b) {
    std::string out;
    Append(out, a);
    out += between;
    Append(out, b);
    return out;
}

// A row of the frame table: "  frame  name offset type full-size stored-size margins record",
// each cell in its column as printf's "  %5s  %-16s %10s %4s %13s %13s %15s %8s" puts it.
void AppendRow(std::string& out, const std::array<std::string, 8>& cells) {
    static constexpr std::size_t kWidths[8] = {5, 16, 10, 4, 13, 13, 15, 8};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        out += i < 2 ? "  " : " ";
        AppendField(out, cells[i], kWidths[i], i == 1);
    }
    out += '\n';
}

// The output is made in one string and written at once, or, for a DEF of many frames, in
// pieces of about this size: memory then stays with the index, whatever the frames make of text.
constexpr std::size_t kOutputPiece = std::size_t{1} << 20;

std::size_t OutputRoom(std::size_t frames, std::size_t perFrame) {
    return std::min(kOutputPiece + 4096, 4096 + perFrame * frames);
}

// Writes what `out` holds once it holds a piece.
void WritePiece(std::ostream& stream, std::string& out) {
    if (out.size() < kOutputPiece) return;
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
}

void PrintText(std::ostream& stream, const std::string& path, const compiler::DefFile& def) {
    const std::string caption = DefTypeCaption(def.defType);
    std::string out;
    out.reserve(OutputRoom(def.FrameCount(), 96));
    out += "File:       " + model::TerminalText(path) + "\n";
    out += "Size:       ";
    Append(out, def.fileSize);
    out += " bytes\n";
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(def.defType));
    out += "DEF type:   ";
    out += hex;
    out += " (";
    Append(out, def.defType);
    out += ")";
    if (!caption.empty()) out += ", \"" + caption + "\"";
    out += "\n";
    out += "Frame size: ";
    out += PairText(def.width, " x ", def.height);
    out += "\n";
    out += "Palette:    256 entries, ";
    Append(out, DistinctColours(def));
    out += " distinct colours; entries 0 to 7:";
    for (std::size_t i = 0; i < 8; ++i) out += " #" + ColourText(def, i);
    out += "\n";
    const std::size_t frames = def.FrameCount();
    out += "Groups:     ";
    Append(out, def.groups.size());
    out += ", ";
    Append(out, frames);
    out += frames == 1 ? " frame" : " frames";
    out += " in all\n";
    for (std::size_t g = 0; g < def.groups.size(); ++g) {
        const compiler::DefGroup& group = def.groups[g];
        out += "\nGroup ";
        Append(out, g + 1);
        out += ": id ";
        Append(out, group.id);
        out += ", ";
        Append(out, group.frames.size());
        out += group.frames.size() == 1 ? " frame\n" : " frames\n";
        AppendRow(out, {"frame", "name", "offset", "type", "full size", "stored size", "margins", "record"});
        for (std::size_t f = 0; f < group.frames.size(); ++f) {
            const compiler::DefFrame& frame = group.frames[f];
            const encoders::FrameRecordHead& h = frame.head;
            AppendRow(out, {NumberText(f + 1), model::TerminalText(frame.name, model::TerminalBytes::SingleByte),
                            NumberText(frame.offset), NumberText(h.encodingType),
                            PairText(h.fullWidth, " x ", h.fullHeight), PairText(h.width, " x ", h.height),
                            PairText(h.leftMargin, ", ", h.topMargin), NumberText(frame.recordSize)});
            WritePiece(stream, out);
        }
    }
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
}

void PrintJson(std::ostream& stream, const std::string& path, const compiler::DefFile& def) {
    std::string out;
    out.reserve(OutputRoom(def.FrameCount(), 256));
    out += "{\n";
    // JSON is UTF-8: a path's bytes that are not become U+FFFD, and its bytes follow in hex.
    out += "  \"file\": " + JsonString(projects::Utf8WithReplacements(path), false) + ",\n";
    if (!projects::IsUtf8(path)) {
        out += "  \"fileBytes\": \"";
        for (unsigned char c : path) out += Hex2(c);
        out += "\",\n";
    }
    auto field = [&](const char* name, std::uint64_t value) {
        out += "  \"";
        out += name;
        out += "\": ";
        Append(out, value);
        out += ",\n";
    };
    field("size", def.fileSize);
    field("defType", def.defType);
    out += "  \"defTypeCaption\": " + JsonString(DefTypeCaption(def.defType), false) + ",\n";
    field("width", def.width);
    field("height", def.height);
    out += "  \"palette\": {\n    \"distinctColours\": ";
    Append(out, DistinctColours(def));
    out += ",\n    \"entries\": [";
    for (std::size_t i = 0; i < 256; ++i) {
        out += i % 8 == 0 ? "\n      " : " ";
        out += "\"#" + ColourText(def, i) + "\"";
        if (i < 255) out += ",";
    }
    out += "\n    ]\n  },\n";
    field("groupCount", def.groups.size());
    field("frameCount", def.FrameCount());
    out += "  \"groups\": [";
    for (std::size_t g = 0; g < def.groups.size(); ++g) {
        const compiler::DefGroup& group = def.groups[g];
        out += g ? ",\n    {\"id\": " : "\n    {\"id\": ";
        Append(out, group.id);
        out += ", \"frameCount\": ";
        Append(out, group.frames.size());
        out += ", \"frames\": [";
        for (std::size_t f = 0; f < group.frames.size(); ++f) {
            const compiler::DefFrame& frame = group.frames[f];
            const encoders::FrameRecordHead& h = frame.head;
            out += f ? ",\n      {\"name\": " : "\n      {\"name\": ";
            out += JsonString(frame.name, true);
            const auto member = [&out](const char* key, auto value) {
                out += ", \"";
                out += key;
                out += "\": ";
                Append(out, value);
            };
            member("offset", frame.offset);
            member("encoding", h.encodingType);
            member("fullWidth", h.fullWidth);
            member("fullHeight", h.fullHeight);
            member("width", h.width);
            member("height", h.height);
            member("leftMargin", h.leftMargin);
            member("topMargin", h.topMargin);
            member("dataSize", h.dataSize);
            member("recordSize", frame.recordSize);
            out += "}";
            WritePiece(stream, out);
        }
        out += group.frames.empty() ? "]}" : "\n    ]}";
    }
    out += def.groups.empty() ? "]\n}\n" : "\n  ]\n}\n";
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
}

int RunInfo(const InfoArgs& args) {
    const Diagnostics diagnostics("info", args.file, std::cerr);
    // ReadDefFile finishes before the first byte is printed, so a DEF it rejects leaves standard
    // output empty and gives a line on stderr and exit status 1.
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
    // Shared with the callback, which runs during parsing, when this function has returned; FILE
    // and --json are stored into the same object.
    auto args = std::make_shared<InfoArgs>();
    CLI::App* info = app.add_subcommand(
        "info", "Shows what a DEF file holds: type, size, palette, every group with its id and frames");
    info->add_option("FILE", args->file, "The DEF file to read")->required();
    info->add_flag("--json", args->json, "Print the same as one JSON document");
    info->callback([args, &exitCode] { exitCode = RunInfo(*args); });
}

}  // namespace spriteloom::cli
