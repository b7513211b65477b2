// A whole compile run on fuzzed lists, settings and frame files: it either writes a DEF that
// reads back with the groups it reported, stops by its own rules, or fails with a ToolError;
// in no case does it leave a file behind or change the earlier DEF or a frame.
//
// Input: the Type, Formats and monster items, a byte of check boxes, the fixed size and offset
// texts, a mask, group ids, then list entries (separator, drawn frame, raw BMP bytes, missing
// file) until the input ends.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "compiler/CompileDef.h"
#include "compiler/DefReader.h"
#include "imaging/BmpFile.h"
#include "model/FileIo.h"
#include "model/ToolError.h"
#include "model/Workspace.h"

using namespace spriteloom;
namespace fs = std::filesystem;

namespace {

fs::path g_folder;


class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return pos_ >= size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::vector<std::uint8_t> Bytes(std::size_t n) {
        n = std::min(n, size_ - std::min(pos_, size_));
        std::vector<std::uint8_t> out(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A number field's text: mostly small numbers, sometimes what no number field holds.
std::string NumberText(std::uint8_t b) {
    if (b == 255) return "x1";
    if (b == 254) return "";
    if (b >= 200) return "-" + std::to_string(b - 200);
    return std::to_string(b);
}

class ScriptedPrompter : public Prompter {
public:
    explicit ScriptedPrompter(bool answer) : answer_(answer) {}
    void message(const std::string& text, const std::string&, const std::string&) override {
        FUZZ_CHECK(!text.empty());
    }
    bool confirm(const std::string&, const std::string&) override { return answer_; }
    void progress(int percent) override { FUZZ_CHECK(percent >= 0 && percent <= 100); }

private:
    bool answer_;
};

std::map<std::string, std::vector<std::uint8_t>> Files() {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(g_folder)) {
        if (entry.is_regular_file()) files[entry.path().string()] = ReadWholeFile(entry.path());
        else if (!entry.is_directory()) files[entry.path().string()] = {};
    }
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder = MakeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto& entry : fs::directory_iterator(g_folder)) fs::remove_all(entry.path());
    Reader in(data, size);

    model::Workspace ws;
    ws.Start(g_folder);
    model::Settings& s = ws.settings;
    // An item index past the box's items selects none.
    s.UserPick(model::Combo::Encoding, in.Byte() % 5);
    s.SetItemIndex(model::Combo::DefType, in.Byte() % 11);
    s.SetItemIndex(model::Combo::MonsterType, in.Byte() % 16);
    const std::uint8_t flags = in.Byte();
    s.SetChecked(model::Check::Shadow, flags & 1);
    s.SetChecked(model::Check::LightBorder, flags & 2);
    s.SetChecked(model::Check::FixedSize, flags & 4);
    s.SetChecked(model::Check::FixedOffsetX, flags & 8);
    s.SetChecked(model::Check::FixedOffsetY, flags & 16);
    s.SetChecked(model::Check::PaletteCheck, flags & 32);
    s.fixedWidth.text = NumberText(in.Byte());
    s.fixedHeight.text = NumberText(in.Byte());
    s.offsetX.text = NumberText(in.Byte());
    s.offsetY.text = NumberText(in.Byte());
    std::vector<std::uint8_t> mask = in.Bytes(in.Byte() % 5);
    s.nameMask.text.assign(mask.begin(), mask.end());
    std::vector<std::uint8_t> ids = in.Bytes(in.Byte() % (model::GroupIdTableSize + 1));
    std::copy(ids.begin(), ids.end(), ws.groupIds.begin());
    s.defFile.text = "out.def";
    const fs::path def = g_folder / "out.def";
    std::ofstream(def, std::ios::binary) << "the DEF of an earlier run";

    int frameNumber = 0;
    while (!in.AtEnd() && ws.frames.size() < 60) {
        const std::uint8_t tag = in.Byte();
        const fs::path frame = g_folder / ("frame" + std::to_string(++frameNumber) + ".bmp");
        std::vector<std::uint8_t> bytes;
        switch (tag % 4) {
            case 0:
                ws.frames.AddSeparator();
                continue;
            case 1: {  // a drawn frame: widths in whole blocks and 32 x 32 come up often, and
                       // now and then a frame whose record is larger than the writer's chunks
                const std::uint8_t w = in.Byte(), h = in.Byte(), fill = in.Byte();
                const bool large = (w & 0xC0) == 0x40 && (h & 0xC0) == 0x40;
                const int width = large ? 544 : w & 0x80 ? 32 * (w % 3 + 1) : w % 70 + 1;
                const int height = large ? 500 : h & 0x80 ? 32 : h % 40 + 1;
                imaging::IndexedImage image(width, height);
                std::vector<std::uint8_t> pixels = in.Bytes(in.Byte());
                for (std::size_t i = 0; i < image.pixels.size(); ++i)
                    image.pixels[i] = pixels.empty() ? fill : static_cast<std::uint8_t>(pixels[i % pixels.size()] & fill);
                image.palette[0] = fill;
                bytes = imaging::EncodeBmp(image);
                break;
            }
            case 2: {  // bytes as they are
                const std::size_t n = in.Byte() | static_cast<std::size_t>(in.Byte()) << 8;
                bytes = in.Bytes(n);
                break;
            }
            default:  // listed, then gone
                ws.frames.Append(frame.string(), tag & 4);
                continue;
        }
        std::ofstream(frame, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ws.frames.Append(frame.string(), tag & 4);
    }

    const auto before = Files();
    ScriptedPrompter prompter(flags & 64);
    compiler::CompileResult result;
    try {
        result = compiler::CompileDef(ws, prompter, {.jobs = flags & 128 ? 3 : 1});
    } catch (const ToolError& e) {
        FUZZ_CHECK(!e.text().empty());
        FUZZ_CHECK(Files() == before);
        return 0;
    }
    if (!result.written) {
        FUZZ_CHECK(Files() == before);
        return 0;
    }
    // Only the DEF changed, and it holds what the run reported.
    auto after = Files();
    FUZZ_CHECK(after.size() == before.size());
    for (const auto& [name, bytes] : before)
        if (name != def.string()) FUZZ_CHECK(after.at(name) == bytes);
    FUZZ_CHECK(result.path == def);
    FUZZ_CHECK(after.at(def.string()).size() == result.bytes);
    compiler::DefFile read = compiler::ReadDef(after.at(def.string()), def.string());
    FUZZ_CHECK(read.defType == result.defType && read.width == result.width && read.height == result.height);
    FUZZ_CHECK(read.groups.size() == result.groups.size());
    // The records follow the group blocks back to back, in list order.
    std::uint64_t next = read.groupBlocksEnd;
    for (std::size_t g = 0; g < read.groups.size(); ++g) {
        FUZZ_CHECK(read.groups[g].id == result.groups[g].id);
        FUZZ_CHECK(static_cast<int>(read.groups[g].frames.size()) == result.groups[g].frames);
        for (const compiler::DefFrame& frame : read.groups[g].frames) {
            FUZZ_CHECK(frame.offset == next);
            next += frame.recordSize;
        }
    }
    FUZZ_CHECK(next == read.fileSize);

    // The bytes do not depend on the number of threads.
    const std::vector<std::uint8_t> first = after.at(def.string());
    ScriptedPrompter again(flags & 64);
    compiler::CompileResult second = compiler::CompileDef(ws, again, {.jobs = flags & 128 ? 1 : 4});
    FUZZ_CHECK(second.written);
    FUZZ_CHECK(ReadWholeFile(def) == first);
    return 0;
}
